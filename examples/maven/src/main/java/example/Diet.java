// SPDX-License-Identifier: GPL-3.0-or-later
package example;

import org.kestrovan.Model;
import org.kestrovan.Solution;
import org.kestrovan.Solver;

/** The cheapest bread and milk that give enough protein and energy. */
public final class Diet {
    public static void main(String[] args) {
        double inf = Double.POSITIVE_INFINITY;
        Model model = new Model();
        int bread = model.addColumn(0, inf, 2);     // bread >= 0, costs 2 a unit
        int milk = model.addColumn(0, 4, 3);        // 0 <= milk <= 4, costs 3
        int protein = model.addRow(8, inf);         // bread + 2 milk >= 8
        int energy = model.addRow(9, 20);           // 9 <= 3 bread + milk <= 20
        model.setMatrix(new int[] {protein, protein, energy, energy}, new int[] {bread, milk, bread, milk},
                new double[] {1, 2, 3, 1});
        Solution s = Solver.solve(model);
        System.out.printf("%s %.2f: bread %.2f, milk %.2f%n", s.status(), s.objective(), s.x(bread), s.x(milk));
    }
}
