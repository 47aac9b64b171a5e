// SPDX-License-Identifier: GPL-3.0-or-later
// The solver API's native methods, in class org.kestrovan.Solver:
//
//   private static native void solveNative(SolveRequest request, SolveResult result);
//   private static native String glpkVersionNative();
//
// request (org.kestrovan.internal.SolveRequest): the model's storage (its arrays hold at least their counts, the
// matrix as 0-based triplets) and the settings, read by field name (each
// field's ID looked up once: java_fields.h). result: its arrays made by the
// Java side for the model (x, rowActivity; reducedCost, rowDual and basis
// null for a model solved with integer columns; ranging null unless asked),
// filled here, and its numbers written by name. The model crosses once, by
// region copies; the results go back once. A refused model is reported in
// result.fault, so that the Java side can name the row or column; a GLPK
// failure raises org.kestrovan.SolverException. No GLPK object outlives the
// call.
//
// request.warmStart: the starting basis (rows' then columns' statuses, BASIS_
// codes) or null. request.mipStart: a point handed to branch and bound as its
// first incumbent, one value per column, checked against the model by the
// Java side; or null. request.incumbents: told of each new integer point
// through its method void deliver(double objective, double[] x, double
// bestBound), or null. result.ranging holds RANGING_STRIDE values per row,
// then per column (Solver.java's RANGING_ constants).
#include <glpk.h>
#include <jni.h>

#include <chrono>
#include <cmath>
#include <cstdio>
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
#include "java_fields.h"
#include "jni_model.h"
#include "jni_support.h"
#include "org_kestrovan_Solver.h"
#include "ranging.h"
#include "solver.h"
#include "text_output.h"

namespace kestrovan {
namespace {

// The codes of the boundary are Solver.java's constants, which javac -h writes into
// org_kestrovan_Solver.h: the core numbers its fault kinds, methods and statuses in order, and
// they must be the codes Solver.java sends and decodes.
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
static_assert(static_cast<int>(SolveStatus::Optimal) == org_kestrovan_Solver_STATUS_OPTIMAL);
static_assert(static_cast<int>(SolveStatus::Feasible) == org_kestrovan_Solver_STATUS_FEASIBLE);
static_assert(static_cast<int>(SolveStatus::Infeasible) == org_kestrovan_Solver_STATUS_INFEASIBLE);
static_assert(static_cast<int>(SolveStatus::Unbounded) == org_kestrovan_Solver_STATUS_UNBOUNDED);
static_assert(static_cast<int>(SolveStatus::NoSolution) == org_kestrovan_Solver_STATUS_NO_SOLUTION);
static_assert(static_cast<int>(SolveStatus::Undefined) == org_kestrovan_Solver_STATUS_UNDEFINED);
// The basis crosses in GLPK's own status codes.
static_assert(GLP_BS == org_kestrovan_Solver_BASIS_BASIC && GLP_NL == org_kestrovan_Solver_BASIS_AT_LOWER &&
              GLP_NU == org_kestrovan_Solver_BASIS_AT_UPPER && GLP_NF == org_kestrovan_Solver_BASIS_FREE &&
              GLP_NS == org_kestrovan_Solver_BASIS_FIXED);
// Branching, backtracking, pricing and the ratio test cross in GLPK's own codes.
static_assert(GLP_BR_FFV == org_kestrovan_Solver_BRANCH_FIRST && GLP_BR_LFV == org_kestrovan_Solver_BRANCH_LAST &&
              GLP_BR_MFV == org_kestrovan_Solver_BRANCH_MOST_FRACTIONAL &&
              GLP_BR_DTH == org_kestrovan_Solver_BRANCH_DRIEBECK_TOMLIN &&
              GLP_BR_PCH == org_kestrovan_Solver_BRANCH_PSEUDOCOST);
static_assert(GLP_BT_DFS == org_kestrovan_Solver_BACKTRACK_DEPTH_FIRST &&
              GLP_BT_BFS == org_kestrovan_Solver_BACKTRACK_BREADTH_FIRST &&
              GLP_BT_BLB == org_kestrovan_Solver_BACKTRACK_BEST_BOUND &&
              GLP_BT_BPH == org_kestrovan_Solver_BACKTRACK_BEST_PROJECTION);
static_assert(GLP_PT_STD == org_kestrovan_Solver_PRICING_TEXTBOOK &&
              GLP_PT_PSE == org_kestrovan_Solver_PRICING_STEEPEST_EDGE &&
              GLP_RT_STD == org_kestrovan_Solver_RATIO_TEST_TEXTBOOK &&
              GLP_RT_HAR == org_kestrovan_Solver_RATIO_TEST_HARRIS);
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

// The Java classes whose fields cross the boundary (tags for JavaFields).
struct RequestClass;
struct ResultClass;
using Request = JavaFields<RequestClass>;
using Result = JavaFields<ResultClass>;

void reportFault(Result& out, const ModelFault& fault) {
    out.set<"fault">(static_cast<jint>(fault.kind));
    out.set<"faultIndex">(static_cast<jlong>(fault.index));
    out.set<"faultOther">(static_cast<jlong>(fault.other));
    out.set<"faultValue">(static_cast<jdouble>(fault.value));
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

void solve(JNIEnv* env, jobject requestObject, jobject resultObject) {
    // A solve started from the log consumer of a solve on this thread (or from
    // another callback of it) would share GLPK's environment with it.
    if (glpkInUse())
        return throwJava(env, "java/lang/IllegalStateException",
                         "kestrovan: Solver.solve was called from inside another solve on the same thread (from its"
                         " log consumer or another callback); GLPK there belongs to the outer solve: solve on"
                         " another thread");
    if (requestObject == nullptr || resultObject == nullptr)
        return throwJava(env, "java/lang/NullPointerException", "kestrovan: a null request or result");
    // Twenty-odd references come from the two objects' fields: room for them beyond the JVM's
    // sixteen.
    if (env->EnsureLocalCapacity(64) != 0) return;
    Request request(env, requestObject);
    Result out(env, resultObject);

    const JavaModelArrays arrays{request.array<"columnLower", jdoubleArray>(),
                                 request.array<"columnUpper", jdoubleArray>(),
                                 request.array<"cost", jdoubleArray>(),
                                 request.array<"integer", jbooleanArray>(),
                                 request.array<"rowLower", jdoubleArray>(),
                                 request.array<"rowUpper", jdoubleArray>(),
                                 request.array<"entryRow", jintArray>(),
                                 request.array<"entryColumn", jintArray>(),
                                 request.array<"entryValue", jdoubleArray>()};
    const jint ncols = request.integer<"columnCount">(), nrows = request.integer<"rowCount">(),
               nnz = request.integer<"entryCount">();
    const jdoubleArray x = out.array<"x", jdoubleArray>(), rowActivity = out.array<"rowActivity", jdoubleArray>(),
                       reducedCost = out.array<"reducedCost", jdoubleArray>(),
                       rowDual = out.array<"rowDual", jdoubleArray>(), ranging = out.array<"ranging", jdoubleArray>();
    const jintArray basis = out.array<"basis", jintArray>(), warmStartArray = request.array<"warmStart", jintArray>();
    const jdoubleArray mipStart = request.array<"mipStart", jdoubleArray>();
    const jobject log = request.object<"logConsumer", "Ljava/util/function/Consumer;">();
    const jobject incumbents = request.object<"incumbents", "Lorg/kestrovan/internal/IncumbentRelay;">();

    SolverOptions options;
    options.method = static_cast<SolveMethod>(request.integer<"method">());
    options.presolve = request.boolean<"presolve">();
    options.scale = request.boolean<"scale">();
    options.timeLimitSeconds = request.number<"timeLimitSeconds">();
    options.iterationLimit = static_cast<int>(request.integer<"iterationLimit">());
    options.mipGap = request.number<"mipGap">();
    options.relaxIntegers = request.boolean<"relaxIntegers">();
    const jint logMode = request.integer<"logMode">();
    options.logOn = logMode != org_kestrovan_Solver_LOG_NONE;
    options.ranging = request.boolean<"ranging">() && ranging != nullptr;
    const jint cuts = request.integer<"cuts">();
    options.search.gomory = (cuts & org_kestrovan_Solver_CUT_GOMORY) != 0;
    options.search.mir = (cuts & org_kestrovan_Solver_CUT_MIR) != 0;
    options.search.cover = (cuts & org_kestrovan_Solver_CUT_COVER) != 0;
    options.search.clique = (cuts & org_kestrovan_Solver_CUT_CLIQUE) != 0;
    options.search.branching = request.integer<"branching">();
    options.search.backtracking = request.integer<"backtracking">();
    options.search.feasibilityPump = request.boolean<"feasibilityPump">();
    options.search.proximitySeconds = request.number<"proximitySeconds">();
    options.search.rounding = request.boolean<"rounding">();
    options.search.mipPresolve = request.boolean<"mipPresolve">();
    const jint pricing = request.integer<"pricing">(), ratioTest = request.integer<"ratioTest">();
    options.simplex.steepestEdge = pricing == org_kestrovan_Solver_PRICING_STEEPEST_EDGE;
    options.simplex.harris = ratioTest == org_kestrovan_Solver_RATIO_TEST_HARRIS;
    options.simplex.primalTolerance = request.number<"primalTolerance">();
    options.simplex.dualTolerance = request.number<"dualTolerance">();
    options.simplex.pivotTolerance = request.number<"pivotTolerance">();
    const bool maximize = request.boolean<"maximize">();
    const double constant = request.number<"objectiveConstant">();
    if (request.failed() || out.failed() || env->ExceptionCheck()) return;  // NoSuchFieldError pending

    // Options checks each setting; this keeps a request made otherwise from reaching GLPK, which
    // would stop the process.
    const bool codesKnown = (cuts & ~0xF) == 0 &&
                            (pricing == org_kestrovan_Solver_PRICING_STEEPEST_EDGE ||
                             pricing == org_kestrovan_Solver_PRICING_TEXTBOOK) &&
                            (ratioTest == org_kestrovan_Solver_RATIO_TEST_HARRIS ||
                             ratioTest == org_kestrovan_Solver_RATIO_TEST_TEXTBOOK);
    if (!codesKnown || !validSettings(options.search, options.simplex))
        return throwJava(env, "java/lang/IllegalArgumentException",
                         "kestrovan: a search or simplex setting that GLPK does not take");
    if (arrays.anyNull() || x == nullptr || rowActivity == nullptr)
        return throwJava(env, "java/lang/NullPointerException", "kestrovan: a model array is null");
    if (ncols < 0 || nrows < 0 || nnz < 0)
        return throwJava(env, "java/lang/IllegalArgumentException", "kestrovan: a negative count");
    const auto n = static_cast<std::size_t>(ncols), m = static_cast<std::size_t>(nrows),
               entries = static_cast<std::size_t>(nnz);
    if (arrays.shorterThan(env, n, m, entries) || lengthOf(env, x) < n || lengthOf(env, rowActivity) < m ||
        (reducedCost != nullptr && lengthOf(env, reducedCost) < n) ||
        (rowDual != nullptr && lengthOf(env, rowDual) < m))
        return throwJava(env, "java/lang/IllegalArgumentException", "kestrovan: an array is shorter than its count");
    if (auto fault = checkModelSizes(n, m, entries)) return reportFault(out, fault);
    if ((basis != nullptr && lengthOf(env, basis) < m + n) ||
        (ranging != nullptr && lengthOf(env, ranging) < (m + n) * kRangingStride))
        return throwJava(env, "java/lang/IllegalArgumentException",
                         "kestrovan: the basis or ranging array is shorter than the model's rows and columns");

    std::vector<int> warmStart;
    if (warmStartArray != nullptr) {
        if (!copyWarmStart(env, warmStartArray, m + n, warmStart)) return;
        options.warmStart = warmStart.data();
    }

    SolverModel model;
    model.allocate(n, m, entries);
    model.maximize = maximize;
    model.constant = constant;
    if (!copyModelArrays(env, arrays, model)) return;
    if (auto fault = checkModel(model, !options.relaxIntegers)) return reportFault(out, fault);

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
    const bool basisFilled = basis != nullptr && result.basisFilled && !result.basis.empty();
    if (basisFilled) setIntRegion(env, basis, result.basis.size(), result.basis.data());
    const bool rangingFilled = ranging != nullptr && result.rangingFilled;
    if (rangingFilled) setRegion(env, ranging, result.ranging);
    out.set<"status">(static_cast<jint>(result.status));
    out.set<"objective">(static_cast<jdouble>(result.objective));
    out.set<"bestBound">(static_cast<jdouble>(result.bestBound));
    out.set<"gap">(static_cast<jdouble>(result.gap));
    out.set<"iterations">(static_cast<jint>(result.iterations));
    out.set<"nodes">(static_cast<jlong>(result.nodes));
    out.set<"seconds">(static_cast<jdouble>(result.seconds));
    out.set<"mip">(result.mip);
    out.set<"lpPresolved">(result.lpPresolved);
    out.set<"mipPresolved">(result.mipPresolved);
    out.set<"basisFilled">(basisFilled);
    out.set<"rangingFilled">(rangingFilled);
}

}  // namespace
}  // namespace kestrovan

extern "C" JNIEXPORT void JNICALL Java_org_kestrovan_Solver_solveNative(JNIEnv* env, jclass, jobject request,
                                                                        jobject result) {
    try {
        kestrovan::solve(env, request, result);
    } catch (...) {
        kestrovan::throwForCurrentException(env);
    }
}

// The GLPK this library is linked with, from its header's version numbers: glp_version() would
// set up a GLPK environment on the calling thread and leave it there.
extern "C" JNIEXPORT jstring JNICALL Java_org_kestrovan_Solver_glpkVersionNative(JNIEnv* env, jclass) {
    static_assert(GLP_MAJOR_VERSION >= 0 && GLP_MAJOR_VERSION < 1000 && GLP_MINOR_VERSION >= 0 &&
                  GLP_MINOR_VERSION < 1000);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d", GLP_MAJOR_VERSION, GLP_MINOR_VERSION);
    return env->NewStringUTF(text);
}
