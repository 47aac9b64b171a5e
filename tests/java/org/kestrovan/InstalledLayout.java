// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import org.kestrovan.internal.Layout;

/** The build's install layout (in a package the product's module does not export), for tests. */
public final class InstalledLayout {
    public static final String LIBRARY_DIR_FROM_JAR = Layout.LIBRARY_DIR_FROM_JAR;
    public static final String INSTALLED_LIBRARY_DIR = Layout.INSTALLED_LIBRARY_DIR;
    public static final String SYSTEM_LIBRARY_DIR = Layout.SYSTEM_LIBRARY_DIR;

    private InstalledLayout() {
    }
}
