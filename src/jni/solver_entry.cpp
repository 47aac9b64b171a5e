// SPDX-License-Identifier: GPL-3.0-or-later
// The solver API's native method, in class org.kestrovan.Solver:
//
//   private static native void solveNative(
//       double[] colLower, double[] colUpper, double[] cost, boolean[] integer, int ncols,
//       double[] rowLower, double[] rowUpper, int nrows,
//       int[] entryRow, int[] entryCol, double[] entryVal, int nnz,   // 0-based triplets
//       double[] settings, Consumer<String> log,                      // log null unless the consumer is wanted
//       double[] x, double[] reducedCost, double[] rowActivity, double[] rowDual, double[] info,
//       int[] basis, double[] ranging, double[] mipStart, Object incumbents);
//
// basis: the rows' then the columns' statuses (BASIS_ codes): read as the
// starting basis where SETTING_WARM_START is set, and filled with the final
// basis of an LP solved by the simplex method; null for neither. ranging:
// filled with the sensitivity ranges of an optimal LP; null unless asked.
// mipStart: a point handed to branch and bound as its first incumbent, one
// value per column, checked against the model by the Java side; or null.
// incumbents: the object told of each new integer point through its method
// void deliver(double objective, double[] x, double bestBound), or null.
//
// The ranging array holds RANGING_STRIDE values per row, then per column
// (Solver.java's RANGING_ constants). info says whether the basis and the
// ranging were filled.
//
// The arrays hold at least their counts (the model's storage, so usually
// longer). The model crosses once, by region copies; the results go back once
// into the arrays the Java side made (reducedCost and rowDual are null for a
// model solved with integer columns). A refused model is reported in info, so
// that the Java side can name the row or column; a GLPK failure raises
// org.kestrovan.SolverException. No GLPK object outlives the call.
#include <glpk.h>
#include <jni.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "basis.h"
#include "glpk_environment.h"
#include "jni_model.h"
#include "jni_support.h"
#include "org_kestrovan_Solver.h"
#include "ranging.h"
#include "solver.h"
#include "text_output.h"

namespace kestrovan {
namespace {

// The settings and info arrays and the fault codes are laid out by Solver.java's
// constants, which javac -h writes into org_kestrovan_Solver.h.
constexpr int kSettings = org_kestrovan_Solver_SETTINGS_LENGTH;
constexpr int kInfo = org_kestrovan_Solver_INFO_LENGTH;
// The GLPK this library is built with (linked into the release libraries, Debian's package in a
// development build), as major * 1000 + minor: Solver.version() reads it from a solve, so that
// the library keeps its solver entry as its one export.
constexpr double kGlpkVersion = GLP_MAJOR_VERSION * 1000 + GLP_MINOR_VERSION;

// The core numbers its fault kinds and methods in order; they must be the codes Solver.java sends.
static_assert(ModelFault::None == org_kestrovan_Solver_FAULT_NONE);
static_assert(ModelFault::TooManyColumns == org_kestrovan_Solver_FAULT_TOO_MANY_COLUMNS);
static_assert(ModelFault::TooManyRows == org_kestrovan_Solver_FAULT_TOO_MANY_ROWS);
static_assert(ModelFault::TooManyEntries == org_kestrovan_Solver_FAULT_TOO_MANY_ENTRIES);
static_assert(ModelFault::CostNotFinite == org_kestrovan_Solver_FAULT_COST_NOT_FINITE);
static_assert(ModelFault::ColumnLowerInvalid == org_kestrovan_Solver_FAULT_COLUMN_LOWER_INVALID);
static_assert(ModelFault::ColumnUpperInvalid == org_kestrovan_Solver_FAULT_COLUMN_UPPER_INVALID);
static_assert(ModelFault::ColumnBoundsCross == org_kestrovan_Solver_FAULT_COLUMN_BOUNDS_CROSS);
static_assert(ModelFault::RowLowerInvalid == org_kestrovan_Solver_FAULT_ROW_LOWER_INVALID);
static_assert(ModelFault::RowUpperInvalid == org_kestrovan_Solver_FAULT_ROW_UPPER_INVALID);
static_assert(ModelFault::RowBoundsCross == org_kestrovan_Solver_FAULT_ROW_BOUNDS_CROSS);
static_assert(ModelFault::EntryRowOutOfRange == org_kestrovan_Solver_FAULT_ENTRY_ROW_OUT_OF_RANGE);
static_assert(ModelFault::EntryColumnOutOfRange == org_kestrovan_Solver_FAULT_ENTRY_COLUMN_OUT_OF_RANGE);
static_assert(ModelFault::EntryNotFinite == org_kestrovan_Solver_FAULT_ENTRY_NOT_FINITE);
static_assert(ModelFault::EntryRepeated == org_kestrovan_Solver_FAULT_ENTRY_REPEATED);
static_assert(ModelFault::IntegerBoundFractional == org_kestrovan_Solver_FAULT_INTEGER_BOUND_FRACTIONAL);
static_assert(ModelFault::ConstantNotFinite == org_kestrovan_Solver_FAULT_CONSTANT_NOT_FINITE);
static_assert(ModelFault::ConstantNotFinite + 1 == org_kestrovan_Solver_FAULT_COUNT);
static_assert(static_cast<int>(SolveMethod::Simplex) == org_kestrovan_Solver_METHOD_SIMPLEX);
static_assert(static_cast<int>(SolveMethod::DualSimplex) == org_kestrovan_Solver_METHOD_DUAL_SIMPLEX);
static_assert(static_cast<int>(SolveMethod::Interior) == org_kestrovan_Solver_METHOD_INTERIOR);
// The basis crosses in GLPK's own status codes.
static_assert(GLP_BS == org_kestrovan_Solver_BASIS_BASIC && GLP_NL == org_kestrovan_Solver_BASIS_AT_LOWER &&
              GLP_NU == org_kestrovan_Solver_BASIS_AT_UPPER && GLP_NF == org_kestrovan_Solver_BASIS_FREE &&
              GLP_NS == org_kestrovan_Solver_BASIS_FIXED);
// The ranging crosses in the core's layout.
static_assert(ActivityLower == org_kestrovan_Solver_RANGING_ACTIVITY_LOWER &&
              ActivityUpper == org_kestrovan_Solver_RANGING_ACTIVITY_UPPER &&
              ObjectiveAtActivityLower == org_kestrovan_Solver_RANGING_OBJECTIVE_AT_ACTIVITY_LOWER &&
              ObjectiveAtActivityUpper == org_kestrovan_Solver_RANGING_OBJECTIVE_AT_ACTIVITY_UPPER &&
              CostLower == org_kestrovan_Solver_RANGING_COST_LOWER &&
              CostUpper == org_kestrovan_Solver_RANGING_COST_UPPER &&
              ObjectiveAtCostLower == org_kestrovan_Solver_RANGING_OBJECTIVE_AT_COST_LOWER &&
              ObjectiveAtCostUpper == org_kestrovan_Solver_RANGING_OBJECTIVE_AT_COST_UPPER &&
              kRangingStride == org_kestrovan_Solver_RANGING_STRIDE);

// Hands GLPK's log to a java.util.function.Consumer<String>, one line at a
// time without its line end. Once the consumer throws, the exception stays
// pending and nothing more is handed over.
class ConsumerSink final : public TextSink {
public:
    ConsumerSink(JNIEnv* env, jobject consumer) : env_(env), consumer_(consumer) {
        jclass cls = env->GetObjectClass(consumer);
        accept_ = env->GetMethodID(cls, "accept", "(Ljava/lang/Object;)V");
        env->DeleteLocalRef(cls);
    }
    void write(std::string_view text) override {
        while (!text.empty() && !env_->ExceptionCheck() && accept_ != nullptr) {
            const auto end = text.find('\n');
            line_.append(text.substr(0, end));
            if (end == std::string_view::npos) return;
            text.remove_prefix(end + 1);
            jstring line = env_->NewStringUTF(line_.c_str());
            line_.clear();
            if (line == nullptr) return;  // OutOfMemoryError pending
            env_->CallVoidMethod(consumer_, accept_, line);
            env_->DeleteLocalRef(line);
        }
    }
    // A last line without its line end is handed over as it is.
    void flush() override {
        if (!line_.empty()) write("\n");
    }

private:
    JNIEnv* env_;
    jobject consumer_;
    jmethodID accept_ = nullptr;
    std::string line_;
};

// Thread.currentThread().isInterrupted(), through IDs looked up once per call.
struct InterruptCheck {
    JNIEnv* env = nullptr;
    jobject thread = nullptr;
    jmethodID isInterrupted = nullptr;

    static bool ask(void* self) noexcept {
        auto* check = static_cast<InterruptCheck*>(self);
        if (check->env->ExceptionCheck()) return true;
        const bool interrupted = check->env->CallBooleanMethod(check->thread, check->isInterrupted) == JNI_TRUE;
        if (check->env->ExceptionCheck()) {
            check->env->ExceptionClear();
            return false;
        }
        return interrupted;
    }
};

bool prepareInterruptCheck(JNIEnv* env, InterruptCheck& check) {
    jclass threadClass = env->FindClass("java/lang/Thread");
    if (threadClass == nullptr) return false;
    jmethodID current = env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
    check.isInterrupted = env->GetMethodID(threadClass, "isInterrupted", "()Z");
    if (current == nullptr || check.isInterrupted == nullptr) return false;
    check.thread = env->CallStaticObjectMethod(threadClass, current);
    env->DeleteLocalRef(threadClass);
    check.env = env;
    return check.thread != nullptr && !env->ExceptionCheck();
}

// Hands each new integer point of branch and bound to the Java relay
// (org.kestrovan.internal.IncumbentRelay.deliver(double objective, double[] x, double
// bestBound)), on the calling thread. Once the relay throws, the exception
// stays pending and the search is stopped.
struct IncumbentUpcall {
    JNIEnv* env = nullptr;
    jobject relay = nullptr;
    jmethodID deliver = nullptr;
    jsize ncols = 0;

    static bool tell(void* self, double objective, const double* x, double bestBound) noexcept {
        auto* upcall = static_cast<IncumbentUpcall*>(self);
        JNIEnv* env = upcall->env;
        if (env->ExceptionCheck()) return false;
        jdoubleArray values = env->NewDoubleArray(upcall->ncols);
        if (values == nullptr) return false;  // OutOfMemoryError pending
        env->SetDoubleArrayRegion(values, 0, upcall->ncols, x);
        env->CallVoidMethod(upcall->relay, upcall->deliver, objective, values, bestBound);
        env->DeleteLocalRef(values);
        return !env->ExceptionCheck();
    }
};

// Looks up the relay's method; false with an exception pending where it has none.
bool prepareIncumbentUpcall(JNIEnv* env, jobject relay, jsize ncols, IncumbentUpcall& upcall) {
    jclass cls = env->GetObjectClass(relay);
    upcall.deliver = env->GetMethodID(cls, "deliver", "(D[DD)V");
    env->DeleteLocalRef(cls);
    if (upcall.deliver == nullptr) return false;
    upcall.env = env;
    upcall.relay = relay;
    upcall.ncols = ncols;
    return true;
}

// Copies the MIP start, one value per column; false with an exception pending
// where it is shorter than the column count or holds a value that is not finite
// (the Java side checks the point against the model before it comes here).
bool copyMipStart(JNIEnv* env, jdoubleArray mipStart, std::size_t ncols, std::vector<double>& start) {
    if (lengthOf(env, mipStart) < ncols) {
        throwJava(env, "java/lang/IllegalArgumentException", "kestrovan: the MIP start is shorter than the column count");
        return false;
    }
    start.resize(ncols);
    env->GetDoubleArrayRegion(mipStart, 0, static_cast<jsize>(ncols), start.data());
    if (env->ExceptionCheck()) return false;
    for (const double value : start)
        if (!std::isfinite(value)) {
            throwJava(env, "java/lang/IllegalArgumentException", "kestrovan: the MIP start holds a value that is not finite");
            return false;
        }
    return true;
}

void reportFault(JNIEnv* env, jdoubleArray info, const ModelFault& fault) {
    double values[kInfo] = {};
    values[org_kestrovan_Solver_INFO_FAULT] = fault.kind;
    values[org_kestrovan_Solver_INFO_FAULT_INDEX] = static_cast<double>(fault.index);
    values[org_kestrovan_Solver_INFO_FAULT_OTHER] = static_cast<double>(fault.other);
    values[org_kestrovan_Solver_INFO_FAULT_VALUE] = fault.value;
    env->SetDoubleArrayRegion(info, 0, kInfo, values);
}

// The starting basis, m + n statuses checked to be GLPK's codes (its setters
// would stop the process on any other). False with a Java exception thrown.
bool copyWarmStart(JNIEnv* env, jintArray basis, std::size_t count, std::vector<int>& statuses) {
    if (basis == nullptr) {
        throwJava(env, "java/lang/NullPointerException", "kestrovan: a warm start without a basis array");
        return false;
    }
    statuses.resize(count);
    if (count > 0) copyIntRegion(env, basis, count, statuses.data());
    if (env->ExceptionCheck()) return false;
    if (!validStatuses(statuses.data(), count)) {
        throwJava(env, "java/lang/IllegalArgumentException",
                  "kestrovan: the starting basis holds a status that is not one of the BASIS_ codes");
        return false;
    }
    return true;
}

void setRegion(JNIEnv* env, jdoubleArray array, const std::vector<double>& values) {
    if (array != nullptr && !values.empty())
        env->SetDoubleArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
}

void solve(JNIEnv* env, jdoubleArray colLower, jdoubleArray colUpper, jdoubleArray cost, jbooleanArray integer,
           jint ncols, jdoubleArray rowLower, jdoubleArray rowUpper, jint nrows, jintArray entryRow,
           jintArray entryCol, jdoubleArray entryVal, jint nnz, jdoubleArray settings, jobject log, jdoubleArray x,
           jdoubleArray reducedCost, jdoubleArray rowActivity, jdoubleArray rowDual, jdoubleArray info,
           jintArray basis, jdoubleArray ranging, jdoubleArray mipStart, jobject incumbents) {
    // A solve started from the log consumer of a solve on this thread (or from
    // another callback of it) would share GLPK's environment with it.
    if (glpkInUse())
        return throwJava(env, "java/lang/IllegalStateException",
                         "kestrovan: Solver.solve was called from inside another solve on the same thread (from its"
                         " log consumer or another callback); GLPK there belongs to the outer solve: solve on"
                         " another thread");
    const JavaModelArrays arrays{colLower, colUpper, cost, integer, rowLower, rowUpper, entryRow, entryCol, entryVal};
    if (arrays.anyNull() || settings == nullptr || x == nullptr || rowActivity == nullptr || info == nullptr)
        return throwJava(env, "java/lang/NullPointerException", "kestrovan: a model array is null");
    if (ncols < 0 || nrows < 0 || nnz < 0)
        return throwJava(env, "java/lang/IllegalArgumentException", "kestrovan: a negative count");
    const auto n = static_cast<std::size_t>(ncols), m = static_cast<std::size_t>(nrows),
               entries = static_cast<std::size_t>(nnz);
    if (arrays.shorterThan(env, n, m, entries) || lengthOf(env, settings) < kSettings || lengthOf(env, x) < n ||
        lengthOf(env, rowActivity) < m || lengthOf(env, info) < kInfo)
        return throwJava(env, "java/lang/IllegalArgumentException", "kestrovan: an array is shorter than its count");
    if (auto fault = checkModelSizes(n, m, entries)) return reportFault(env, info, fault);
    if ((basis != nullptr && lengthOf(env, basis) < m + n) ||
        (ranging != nullptr && lengthOf(env, ranging) < (m + n) * kRangingStride))
        return throwJava(env, "java/lang/IllegalArgumentException",
                         "kestrovan: the basis or ranging array is shorter than the model's rows and columns");

    double setting[kSettings];
    env->GetDoubleArrayRegion(settings, 0, kSettings, setting);
    SolverOptions options;
    options.method = static_cast<SolveMethod>(static_cast<int>(setting[org_kestrovan_Solver_SETTING_METHOD]));
    options.presolve = setting[org_kestrovan_Solver_SETTING_PRESOLVE] != 0;
    options.scale = setting[org_kestrovan_Solver_SETTING_SCALE] != 0;
    options.timeLimitSeconds = setting[org_kestrovan_Solver_SETTING_TIME_LIMIT];
    options.iterationLimit = static_cast<int>(setting[org_kestrovan_Solver_SETTING_ITERATION_LIMIT]);
    options.mipGap = setting[org_kestrovan_Solver_SETTING_MIP_GAP];
    options.relaxIntegers = setting[org_kestrovan_Solver_SETTING_RELAX] != 0;
    const int logMode = static_cast<int>(setting[org_kestrovan_Solver_SETTING_LOG]);
    options.logOn = logMode != org_kestrovan_Solver_LOG_NONE;
    options.ranging = ranging != nullptr;
    std::vector<int> warmStart;
    if (setting[org_kestrovan_Solver_SETTING_WARM_START] != 0) {
        if (!copyWarmStart(env, basis, m + n, warmStart)) return;
        options.warmStart = warmStart.data();
    }

    SolverModel model;
    model.allocate(n, m, entries);
    model.maximize = setting[org_kestrovan_Solver_SETTING_MAXIMIZE] != 0;
    model.constant = setting[org_kestrovan_Solver_SETTING_CONSTANT];
    if (!copyModelArrays(env, arrays, model)) return;
    if (auto fault = checkModel(model, !options.relaxIntegers)) return reportFault(env, info, fault);

    InterruptCheck interrupt;
    if (prepareInterruptCheck(env, interrupt)) {
        options.interrupted = &InterruptCheck::ask;
        options.interruptContext = &interrupt;
    }
    if (env->ExceptionCheck()) return;

    std::vector<double> start;
    if (mipStart != nullptr) {
        if (!copyMipStart(env, mipStart, n, start)) return;
        options.mip.start = start.data();
    }
    IncumbentUpcall upcall;
    if (incumbents != nullptr) {
        if (!prepareIncumbentUpcall(env, incumbents, ncols, upcall)) return;
        options.mip.incumbent = &IncumbentUpcall::tell;
        options.mip.incumbentContext = &upcall;
    }

    NullSink quiet;
    StdoutSink standardOutput;
    std::optional<ConsumerSink> consumer;
    TextSink* sink = &quiet;
    if (logMode == org_kestrovan_Solver_LOG_STDOUT) sink = &standardOutput;
    if (logMode == org_kestrovan_Solver_LOG_CONSUMER && log != nullptr) sink = &consumer.emplace(env, log);
    if (env->ExceptionCheck()) return;

    const SolverResult result = solveModel(model, options, *sink);
    if (env->ExceptionCheck()) return;  // the log or incumbent consumer threw: the JVM throws it now
    if (result.glpkFailed) return throwJava(env, "org/kestrovan/SolverException", result.glpkError.c_str());

    setRegion(env, x, result.x);
    setRegion(env, reducedCost, result.reducedCost);
    setRegion(env, rowActivity, result.rowActivity);
    setRegion(env, rowDual, result.rowDual);
    if (basis != nullptr && result.basisFilled && !result.basis.empty())
        setIntRegion(env, basis, result.basis.size(), result.basis.data());
    if (ranging != nullptr && result.rangingFilled) setRegion(env, ranging, result.ranging);
    double values[kInfo] = {};
    values[org_kestrovan_Solver_INFO_STATUS] = static_cast<double>(result.status);
    values[org_kestrovan_Solver_INFO_OBJECTIVE] = result.objective;
    values[org_kestrovan_Solver_INFO_BEST_BOUND] = result.bestBound;
    values[org_kestrovan_Solver_INFO_GAP] = result.gap;
    values[org_kestrovan_Solver_INFO_ITERATIONS] = result.iterations;
    values[org_kestrovan_Solver_INFO_SECONDS] = result.seconds;
    values[org_kestrovan_Solver_INFO_MIP] = result.mip ? 1 : 0;
    values[org_kestrovan_Solver_INFO_GLPK_VERSION] = kGlpkVersion;
    values[org_kestrovan_Solver_INFO_NODES] = result.nodes;
    values[org_kestrovan_Solver_INFO_BASIS] = result.basisFilled ? 1 : 0;
    values[org_kestrovan_Solver_INFO_RANGING] = result.rangingFilled ? 1 : 0;
    env->SetDoubleArrayRegion(info, 0, kInfo, values);
}

}  // namespace
}  // namespace kestrovan

extern "C" JNIEXPORT void JNICALL Java_org_kestrovan_Solver_solveNative(
    JNIEnv* env, jclass, jdoubleArray colLower, jdoubleArray colUpper, jdoubleArray cost, jbooleanArray integer,
    jint ncols, jdoubleArray rowLower, jdoubleArray rowUpper, jint nrows, jintArray entryRow, jintArray entryCol,
    jdoubleArray entryVal, jint nnz, jdoubleArray settings, jobject log, jdoubleArray x, jdoubleArray reducedCost,
    jdoubleArray rowActivity, jdoubleArray rowDual, jdoubleArray info, jintArray basis, jdoubleArray ranging,
    jdoubleArray mipStart, jobject incumbents) {
    try {
        kestrovan::solve(env, colLower, colUpper, cost, integer, ncols, rowLower, rowUpper, nrows, entryRow, entryCol,
                         entryVal, nnz, settings, log, x, reducedCost, rowActivity, rowDual, info, basis, ranging,
                         mipStart, incumbents);
    } catch (...) {
        kestrovan::throwForCurrentException(env);
    }
}
