// SPDX-License-Identifier: GPL-3.0-or-later
// The library's only export, the native method of the Java class kestrovan:
//
//   public static native void runGLPK(int[] method, double[] obj, int[] ai, int[] aj,
//                                     double[] amatrix, double[] rhs, byte[] type,
//                                     double[] lb, double[] ub);
//
// Its declaration is generated from the Java class (kestrovan.h), so the two
// cannot drift apart. Everything it does beyond JNI is runCall in call.h.
#pragma once
