// SPDX-License-Identifier: GPL-3.0-or-later
#include "native_entry.h"

#include <jni.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

#include "call.h"
#include "jni_support.h"
#include "kestrovan.h"
#include "problem_data.h"
#include "text_output.h"

namespace kestrovan {
namespace {

void runGlpkCall(JNIEnv* env, jintArray method, jdoubleArray obj, jintArray ai, jintArray aj, jdoubleArray amatrix,
                 jdoubleArray rhs, jbyteArray type, jdoubleArray lb, jdoubleArray ub) {
    const std::pair<jarray, const char*> arrays[] = {
        {method, "method is null"}, {obj, "obj is null"},   {ai, "ai is null"},
        {aj, "aj is null"},         {amatrix, "amatrix is null"}, {rhs, "rhs is null"},
        {type, "type is null"},     {lb, "lb is null"},   {ub, "ub is null"}};
    for (const auto& [array, message] : arrays)
        if (array == nullptr) return throwJava(env, "java/lang/NullPointerException", message);

    const ArrayLengths n{lengthOf(env, method), lengthOf(env, obj), lengthOf(env, ai),
                         lengthOf(env, aj),     lengthOf(env, amatrix), lengthOf(env, rhs),
                         lengthOf(env, type),   lengthOf(env, lb),  lengthOf(env, ub)};
    if (auto error = checkLengths(n))
        return throwJava(env, "java/lang/IllegalArgumentException", error.message.c_str());

    // Each Java array is copied once, straight into its working array; the
    // caller's arrays are only read, never written back. The working arrays
    // are the thread's own, kept from one call to the next (working_memory.h):
    // from the second call on, a model no larger than the last one needs no
    // fresh memory for them.
    CallWorkspace& workspace = threadCallWorkspace();
    ProblemData& data = workspace.data;
    auto& typeBytes = workspace.typeBytes;
    // Emptied on every way out, refusals and failures included, so that a
    // large model's memory beyond the bound is never kept.
    struct ReleaseOnExit {
        CallWorkspace& workspace;
        ~ReleaseOnExit() { workspace.release(); }
    } releaseOnExit{workspace};
    data.allocate(n.obj, n.rhs, n.ai);
    jint selector = 0;
    env->GetIntArrayRegion(method, 0, 1, &selector);
    data.selector = selectorFrom(static_cast<std::int32_t>(selector));
    const auto columns = static_cast<jsize>(data.ncols), rows = static_cast<jsize>(data.nrows),
               entries = static_cast<jsize>(data.nnz);
    env->GetDoubleArrayRegion(obj, 0, columns, data.objCoef.data() + 1);
    copyIntRegion(env, ai, data.nnz, data.rowIdx.data() + 1);
    copyIntRegion(env, aj, data.nnz, data.colIdx.data() + 1);
    env->GetDoubleArrayRegion(amatrix, 0, entries, data.entryVal.data() + 1);
    env->GetDoubleArrayRegion(rhs, 0, rows, data.rowRhs.data() + 1);
    typeBytes.resize(data.nrows);  // every element is written by the copy
    env->GetByteArrayRegion(type, 0, rows, reinterpret_cast<jbyte*>(typeBytes.data()));
    env->GetDoubleArrayRegion(lb, 0, columns, data.colLower.data() + 1);
    env->GetDoubleArrayRegion(ub, 0, columns, data.colUpper.data() + 1);
    if (env->ExceptionCheck()) return;
    finishFill(data, typeBytes.data());

    if (auto error = validate(data))
        return throwJava(env, "java/lang/IllegalArgumentException", error.message.c_str());

    StdoutSink out;
    const CallOutcome outcome = runCallWhereGlpkIsFree(data, out);
    if (outcome.glpkFailed) throwJava(env, "kestrovan$GlpkException", outcome.glpkError.c_str());
}

static_assert(sizeof(jbyte) == sizeof(std::int8_t) && sizeof(jdouble) == sizeof(double),
              "JNI's primitive types must match the working arrays");

}  // namespace
}  // namespace kestrovan

// Copies the nine arrays, checks them, and runs the call's steps: the echo,
// GLPK's build, basis and method, the closing marker. Refused input raises
// NullPointerException or IllegalArgumentException before anything is
// written; a fatal GLPK error raises kestrovan.GlpkException. No C++
// exception reaches the JVM.
extern "C" JNIEXPORT void JNICALL Java_kestrovan_runGLPK(JNIEnv* env, jclass, jintArray method, jdoubleArray obj,
                                                         jintArray ai, jintArray aj, jdoubleArray amatrix,
                                                         jdoubleArray rhs, jbyteArray type, jdoubleArray lb,
                                                         jdoubleArray ub) {
    try {
        kestrovan::runGlpkCall(env, method, obj, ai, aj, amatrix, rhs, type, lb, ub);
    } catch (...) {
        kestrovan::throwForCurrentException(env);
    }
}
