// SPDX-License-Identifier: GPL-3.0-or-later
// A Java model's arrays (org.kestrovan.Model's storage) copied into a
// SolverModel: shared by the solver API's entry points.
#pragma once

#include <jni.h>

#include <cstddef>

#include "jni_support.h"
#include "solver.h"

namespace kestrovan {

// The model's arrays as the native methods receive them; the triplets are 0-based.
struct JavaModelArrays {
    jdoubleArray colLower, colUpper, cost;
    jbooleanArray integer;
    jdoubleArray rowLower, rowUpper;
    jintArray entryRow, entryCol;
    jdoubleArray entryVal;

    bool anyNull() const {
        return colLower == nullptr || colUpper == nullptr || cost == nullptr || integer == nullptr ||
               rowLower == nullptr || rowUpper == nullptr || entryRow == nullptr || entryCol == nullptr ||
               entryVal == nullptr;
    }

    // Whether an array holds fewer elements than its count says.
    bool shorterThan(JNIEnv* env, std::size_t columns, std::size_t rows, std::size_t entries) const {
        return lengthOf(env, colLower) < columns || lengthOf(env, colUpper) < columns || lengthOf(env, cost) < columns ||
               lengthOf(env, integer) < columns || lengthOf(env, rowLower) < rows || lengthOf(env, rowUpper) < rows ||
               lengthOf(env, entryRow) < entries || lengthOf(env, entryCol) < entries ||
               lengthOf(env, entryVal) < entries;
    }
};

// Copies the arrays into a model allocated for their counts, the triplets made
// 1-based for GLPK (the addition wraps rather than overflows, and the range
// check then refuses what was out of range). False with an exception pending
// where a copy failed.
inline bool copyModelArrays(JNIEnv* env, const JavaModelArrays& a, SolverModel& model) {
    const auto columns = static_cast<jsize>(model.ncols), rows = static_cast<jsize>(model.nrows);
    env->GetDoubleArrayRegion(a.colLower, 0, columns, model.colLower.data() + 1);
    env->GetDoubleArrayRegion(a.colUpper, 0, columns, model.colUpper.data() + 1);
    env->GetDoubleArrayRegion(a.cost, 0, columns, model.cost.data() + 1);
    static_assert(sizeof(jboolean) == sizeof(unsigned char));
    env->GetBooleanArrayRegion(a.integer, 0, columns, reinterpret_cast<jboolean*>(model.integer.data() + 1));
    env->GetDoubleArrayRegion(a.rowLower, 0, rows, model.rowLower.data() + 1);
    env->GetDoubleArrayRegion(a.rowUpper, 0, rows, model.rowUpper.data() + 1);
    copyIntRegion(env, a.entryRow, model.nnz, model.rowIdx.data() + 1);
    copyIntRegion(env, a.entryCol, model.nnz, model.colIdx.data() + 1);
    env->GetDoubleArrayRegion(a.entryVal, 0, static_cast<jsize>(model.nnz), model.entryVal.data() + 1);
    if (env->ExceptionCheck()) return false;
    for (std::size_t k = 1; k <= model.nnz; ++k) {
        model.rowIdx[k] = static_cast<int>(static_cast<unsigned>(model.rowIdx[k]) + 1u);
        model.colIdx[k] = static_cast<int>(static_cast<unsigned>(model.colIdx[k]) + 1u);
    }
    return true;
}

}  // namespace kestrovan
