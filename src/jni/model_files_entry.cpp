// SPDX-License-Identifier: GPL-3.0-or-later
// The native methods of class org.kestrovan.formats.GlpkFormats, in the solver API's library:
//
//   static native Object[] readNative(int format, byte[] path, byte[] dataPath,
//           byte[] modelFilesFolder, double timeLimit, ModelRead reader);
//       format: LP or MATHPROG; path, dataPath and modelFilesFolder: file names as
//       the file system has them (bytes, no terminating zero; a zero byte inside is
//       refused); dataPath null for none; modelFilesFolder the folder
//       the model's statements may open files in (null: none); timeLimit in seconds
//       (infinite: none). GLPK's text goes line by line to reader.line(byte[]) as it
//       is written, while reader.wantsLines() (asked at the start and again before
//       the statements after solve;); reader.stopReason() is asked every 100 ms or
//       so (a String ends the read). With reader.keepsTranslator(), a MathProg read
//       hands the model to reader.solutionFor(Object[] model) and runs the
//       statements after solve; with the values it returns (null: none). Returns an array of SLOTS
//       elements: the model (bounds, costs, integer flags, 0-based triplets, names
//       as UTF-8 bytes each ended by a zero byte; left out where solutionFor had
//       it), or ERROR_MESSAGE, ERROR_FILE and ERROR_LINE where GLPK refused the
//       file (ERROR_GLPK set where GLPK itself failed).
//   static native Object[] writeNative(int format, byte[] path,                // format: LP; path as above
//       double[] colLower, double[] colUpper, double[] cost, boolean[] integer, int ncols,
//       double[] rowLower, double[] rowUpper, int nrows,
//       int[] entryRow, int[] entryCol, double[] entryVal, int nnz,        // 0-based triplets
//       byte[] columnNames, byte[] rowNames, byte[] name,                 // names as above; null: none
//       boolean maximize, double constant);
//       Returns an array of SLOTS elements: TEXT, and the ERROR_ slots where GLPK failed.
//
// Text crosses as UTF-8 bytes, decoded on the Java side: GLPK's text and MathProg's
// printf output are whatever bytes the files hold, which JNI's modified UTF-8 may not
// take. File names cross as bytes for the same reason: a name that is not valid text in
// the platform's encoding, or holds a supplementary character, would reach the file
// system as other bytes through modified UTF-8. The model crosses once each way; no GLPK
// object outlives a call.
#include <jni.h>

#include <string>
#include <string_view>
#include <vector>

#include "jni_model.h"
#include "jni_support.h"
#include "model_files.h"
#include "org_kestrovan_formats_GlpkFormats.h"
#include "problem_data.h"
#include "text_output.h"

namespace kestrovan {
namespace {

constexpr jsize kSlots = org_kestrovan_formats_GlpkFormats_SLOTS;
static_assert(static_cast<int>(ModelFileFormat::Lp) == org_kestrovan_formats_GlpkFormats_LP);
static_assert(static_cast<int>(ModelFileFormat::MathProg) == org_kestrovan_formats_GlpkFormats_MATHPROG);

jbyteArray bytesOf(JNIEnv* env, std::string_view text) {
    jbyteArray array = env->NewByteArray(static_cast<jsize>(text.size()));
    if (array != nullptr)
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(text.size()), reinterpret_cast<const jbyte*>(text.data()));
    return array;
}

std::string stringOf(JNIEnv* env, jstring text) {
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (chars == nullptr) return {};
    std::string copy(chars);
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

// A file name's bytes; false (an exception pending) where the array cannot be read or
// holds a zero byte, which would end the name early in GLPK's C calls.
bool fileNameOf(JNIEnv* env, jbyteArray bytes, std::string& name) {
    name.assign(lengthOf(env, bytes), '\0');
    env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(name.size()), reinterpret_cast<jbyte*>(name.data()));
    if (env->ExceptionCheck()) return false;
    if (name.empty() || name.find('\0') != std::string::npos) {
        throwJava(env, "java/lang/IllegalArgumentException", "kestrovan: a file name is empty or holds a zero byte");
        return false;
    }
    return true;
}

// Each name followed by a zero byte.
std::string joinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) {
        joined += name;
        joined.push_back('\0');
    }
    return joined;
}

std::vector<std::string> splitNames(JNIEnv* env, jbyteArray joined, std::size_t count) {
    std::vector<std::string> names;
    if (joined == nullptr) return names;
    std::string bytes(lengthOf(env, joined), '\0');
    env->GetByteArrayRegion(joined, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
    std::size_t start = 0;
    while (names.size() < count && start < bytes.size()) {
        const std::size_t end = bytes.find('\0', start);
        if (end == std::string::npos) break;
        names.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    names.resize(count);
    return names;
}

template <typename Array, typename Value, typename Setter>
Array arrayOf(JNIEnv* env, Array array, const std::vector<Value>& values, std::size_t count, Setter set) {
    if (array != nullptr && count > 0) (env->*set)(array, 0, static_cast<jsize>(count), values.data() + 1);
    return array;
}

bool put(JNIEnv* env, jobjectArray slots, jsize slot, jobject value) {
    if (value == nullptr) return false;  // an OutOfMemoryError is pending
    env->SetObjectArrayElement(slots, slot, value);
    env->DeleteLocalRef(value);
    return !env->ExceptionCheck();
}

bool putError(JNIEnv* env, jobjectArray slots, const ModelFileError& error) {
    if (!error.failed) return true;
    const double line = static_cast<double>(error.line);
    jdoubleArray place = env->NewDoubleArray(1);
    if (place != nullptr) env->SetDoubleArrayRegion(place, 0, 1, &line);
    return put(env, slots, org_kestrovan_formats_GlpkFormats_ERROR_MESSAGE, bytesOf(env, error.message)) &&
           put(env, slots, org_kestrovan_formats_GlpkFormats_ERROR_FILE, bytesOf(env, error.file)) &&
           put(env, slots, org_kestrovan_formats_GlpkFormats_ERROR_LINE, place);
}

jobjectArray newSlots(JNIEnv* env) {
    jclass objectClass = env->FindClass("java/lang/Object");
    if (objectClass == nullptr) return nullptr;
    jobjectArray slots = env->NewObjectArray(kSlots, objectClass, nullptr);
    env->DeleteLocalRef(objectClass);
    return slots;
}

// The model's slots, filled into `slots`; false with an exception pending.
bool putModel(JNIEnv* env, jobjectArray slots, const NamedModel& named) {
    const SolverModel& m = named.model;
    const auto n = static_cast<jsize>(m.ncols), rows = static_cast<jsize>(m.nrows), nnz = static_cast<jsize>(m.nnz);
    std::vector<jint> entryRow(m.nnz), entryCol(m.nnz);
    for (std::size_t k = 0; k < m.nnz; ++k) {
        entryRow[k] = m.rowIdx[k + 1] - 1;
        entryCol[k] = m.colIdx[k + 1] - 1;
    }
    jbooleanArray integer = env->NewBooleanArray(n);
    if (integer != nullptr)
        env->SetBooleanArrayRegion(integer, 0, n, reinterpret_cast<const jboolean*>(m.integer.data() + 1));
    jintArray rowsOfEntries = env->NewIntArray(nnz);
    if (rowsOfEntries != nullptr)
        env->SetIntArrayRegion(rowsOfEntries, 0, nnz, entryRow.data());
    jintArray columnsOfEntries = env->NewIntArray(nnz);
    if (columnsOfEntries != nullptr)
        env->SetIntArrayRegion(columnsOfEntries, 0, nnz, entryCol.data());
    const double objective[2] = {m.maximize ? 1.0 : 0.0, m.constant};
    jdoubleArray objectiveSlot = env->NewDoubleArray(2);
    if (objectiveSlot != nullptr) env->SetDoubleArrayRegion(objectiveSlot, 0, 2, objective);
    const auto doubles = &JNIEnv::SetDoubleArrayRegion;
    return put(env, slots, org_kestrovan_formats_GlpkFormats_COLUMN_LOWER, arrayOf(env, env->NewDoubleArray(n), m.colLower, m.ncols, doubles)) &&
           put(env, slots, org_kestrovan_formats_GlpkFormats_COLUMN_UPPER, arrayOf(env, env->NewDoubleArray(n), m.colUpper, m.ncols, doubles)) &&
           put(env, slots, org_kestrovan_formats_GlpkFormats_COST, arrayOf(env, env->NewDoubleArray(n), m.cost, m.ncols, doubles)) &&
           put(env, slots, org_kestrovan_formats_GlpkFormats_INTEGER, integer) &&
           put(env, slots, org_kestrovan_formats_GlpkFormats_ROW_LOWER, arrayOf(env, env->NewDoubleArray(rows), m.rowLower, m.nrows, doubles)) &&
           put(env, slots, org_kestrovan_formats_GlpkFormats_ROW_UPPER, arrayOf(env, env->NewDoubleArray(rows), m.rowUpper, m.nrows, doubles)) &&
           put(env, slots, org_kestrovan_formats_GlpkFormats_ENTRY_ROW, rowsOfEntries) &&
           put(env, slots, org_kestrovan_formats_GlpkFormats_ENTRY_COLUMN, columnsOfEntries) &&
           put(env, slots, org_kestrovan_formats_GlpkFormats_ENTRY_VALUE, arrayOf(env, env->NewDoubleArray(nnz), m.entryVal, m.nnz, doubles)) &&
           put(env, slots, org_kestrovan_formats_GlpkFormats_COLUMN_NAMES, bytesOf(env, joinNames(named.columnNames))) &&
           put(env, slots, org_kestrovan_formats_GlpkFormats_ROW_NAMES, bytesOf(env, joinNames(named.rowNames))) &&
           put(env, slots, org_kestrovan_formats_GlpkFormats_NAME, bytesOf(env, named.name)) &&
           put(env, slots, org_kestrovan_formats_GlpkFormats_OBJECTIVE, objectiveSlot);
}

// The Java side of one read (class org.kestrovan.formats.ModelRead): GLPK's lines as they
// come, the reasons to stop, the solution for the statements after solve;. Called on
// the reading thread only. Once a call into Java has thrown, no other is made: the
// exception stays pending, the read is stopped, and the entry returns.
class JavaReader final : public TextSink, public ReadStop, public AfterRead {
public:
    JavaReader(JNIEnv* env, jobject reader) : env_(env), reader_(reader) {
        jclass cls = env->GetObjectClass(reader);
        line_ = env->GetMethodID(cls, "line", "([B)V");
        stopReason_ = env->GetMethodID(cls, "stopReason", "()Ljava/lang/String;");
        solutionFor_ = env->GetMethodID(cls, "solutionFor", "([Ljava/lang/Object;)[[D");
        const jmethodID keeps = env->GetMethodID(cls, "keepsTranslator", "()Z");
        wantsLinesMethod_ = env->GetMethodID(cls, "wantsLines", "()Z");
        env->DeleteLocalRef(cls);
        failed_ = env->ExceptionCheck();
        keeps_ = !failed_ && env->CallBooleanMethod(reader, keeps) == JNI_TRUE;
        failed_ = env->ExceptionCheck();
        wantsLines_ = !failed_ && env->CallBooleanMethod(reader, wantsLinesMethod_) == JNI_TRUE;
        failed_ = env->ExceptionCheck();
    }

    bool failed() const { return failed_; }
    bool keepsTranslator() const { return keeps_; }

    void write(std::string_view text) override {
        while (wantsLines_ && !failed_ && !text.empty()) {
            const std::size_t end = text.find('\n');
            const std::string_view line = text.substr(0, end);
            jbyteArray bytes = bytesOf(env_, line);
            if (bytes != nullptr) {
                env_->CallVoidMethod(reader_, line_, bytes);
                env_->DeleteLocalRef(bytes);
            }
            failed_ = env_->ExceptionCheck();
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
    }

    const char* stopReason() override {
        if (failed_) return "a call into Java failed";
        auto reason = static_cast<jstring>(env_->CallObjectMethod(reader_, stopReason_));
        failed_ = env_->ExceptionCheck();
        if (failed_) return "a call into Java failed";
        if (reason == nullptr) return nullptr;
        reason_ = stringOf(env_, reason);
        env_->DeleteLocalRef(reason);
        return reason_.c_str();
    }

    bool solutionFor(const NamedModel& model, SolutionValues& values) override {
        if (failed_) return false;
        jobjectArray slots = newSlots(env_);
        failed_ = slots == nullptr || !putModel(env_, slots, model);
        if (failed_) return false;
        auto arrays = static_cast<jobjectArray>(env_->CallObjectMethod(reader_, solutionFor_, slots));
        env_->DeleteLocalRef(slots);
        failed_ = env_->ExceptionCheck();
        if (failed_ || arrays == nullptr) return false;
        // rows' primal and dual values, then the columns': 0-based, each as long as its part.
        std::vector<double>* parts[] = {&values.rowPrimal, &values.rowDual, &values.columnPrimal, &values.columnDual};
        const std::size_t lengths[] = {model.model.nrows, model.model.nrows, model.model.ncols, model.model.ncols};
        bool fit = env_->GetArrayLength(arrays) == 4;
        for (int k = 0; fit && k < 4; ++k) {
            auto part = static_cast<jdoubleArray>(env_->GetObjectArrayElement(arrays, k));
            fit = part != nullptr && lengthOf(env_, part) == lengths[k];
            if (fit) {
                parts[k]->assign(lengths[k] + 1, 0.0);
                env_->GetDoubleArrayRegion(part, 0, static_cast<jsize>(lengths[k]), parts[k]->data() + 1);
            }
            if (part != nullptr) env_->DeleteLocalRef(part);
        }
        env_->DeleteLocalRef(arrays);
        failed_ = env_->ExceptionCheck();
        // The statements after solve; may have a log of their own.
        if (!failed_) wantsLines_ = env_->CallBooleanMethod(reader_, wantsLinesMethod_) == JNI_TRUE;
        failed_ = failed_ || env_->ExceptionCheck();
        if (!fit && !failed_) {
            throwJava(env_, "java/lang/IllegalArgumentException",
                      "kestrovan: the solution's values do not match the model's rows and columns");
            failed_ = true;
        }
        return !failed_;
    }

private:
    JNIEnv* env_;
    jobject reader_;
    jmethodID line_ = nullptr, stopReason_ = nullptr, solutionFor_ = nullptr, wantsLinesMethod_ = nullptr;
    bool keeps_ = false;
    bool wantsLines_ = false;  // a read without a log is not handed its text
    bool failed_ = false;
    std::string reason_;
};

jobjectArray read(JNIEnv* env, jint format, jbyteArray path, jbyteArray dataPath, jbyteArray modelFilesFolder,
                  jdouble timeLimit, jobject reader) {
    if (path == nullptr || reader == nullptr) {
        throwJava(env, "java/lang/NullPointerException", "kestrovan: the path or the reader is null");
        return nullptr;
    }
    if (format != org_kestrovan_formats_GlpkFormats_LP && format != org_kestrovan_formats_GlpkFormats_MATHPROG) {
        throwJava(env, "java/lang/IllegalArgumentException", "kestrovan: GLPK reads LP and MathProg files only");
        return nullptr;
    }
    std::string file, data;
    ReadRules rules;
    if (!fileNameOf(env, path, file) || (dataPath != nullptr && !fileNameOf(env, dataPath, data)) ||
        (modelFilesFolder != nullptr && !fileNameOf(env, modelFilesFolder, rules.modelFilesFolder)))
        return nullptr;
    rules.timeLimit = timeLimit;
    JavaReader java(env, reader);
    if (java.failed()) return nullptr;
    rules.stop = &java;

    NamedModel named;
    const ModelFileError error = readModelFile(static_cast<ModelFileFormat>(format), file, data, rules, named, java,
                                               java.keepsTranslator() ? &java : nullptr);
    if (java.failed() || env->ExceptionCheck()) return nullptr;

    jobjectArray slots = newSlots(env);
    if (slots == nullptr) return nullptr;
    if (!putError(env, slots, error)) return nullptr;
    if (error.glpkFailed && !put(env, slots, org_kestrovan_formats_GlpkFormats_ERROR_GLPK, env->NewBooleanArray(1)))
        return nullptr;
    if (error.failed || java.keepsTranslator()) return slots;
    return putModel(env, slots, named) ? slots : nullptr;
}

jobjectArray write(JNIEnv* env, jint format, jbyteArray path, jdoubleArray colLower, jdoubleArray colUpper,
                   jdoubleArray cost, jbooleanArray integer, jint ncols, jdoubleArray rowLower, jdoubleArray rowUpper,
                   jint nrows, jintArray entryRow, jintArray entryCol, jdoubleArray entryVal, jint nnz,
                   jbyteArray columnNames, jbyteArray rowNames, jbyteArray name, jboolean maximize, jdouble constant) {
    const JavaModelArrays arrays{colLower, colUpper, cost, integer, rowLower, rowUpper, entryRow, entryCol, entryVal};
    if (path == nullptr || arrays.anyNull()) {
        throwJava(env, "java/lang/NullPointerException", "kestrovan: a model array is null");
        return nullptr;
    }
    if (format != org_kestrovan_formats_GlpkFormats_LP) {
        throwJava(env, "java/lang/IllegalArgumentException", "kestrovan: GLPK writes LP files only");
        return nullptr;
    }
    if (ncols < 0 || nrows < 0 || nnz < 0) {
        throwJava(env, "java/lang/IllegalArgumentException", "kestrovan: a negative count");
        return nullptr;
    }
    const auto n = static_cast<std::size_t>(ncols), m = static_cast<std::size_t>(nrows),
               entries = static_cast<std::size_t>(nnz);
    if (arrays.shorterThan(env, n, m, entries)) {
        throwJava(env, "java/lang/IllegalArgumentException", "kestrovan: an array is shorter than its count");
        return nullptr;
    }
    if (checkModelSizes(n, m, entries)) {
        throwJava(env, "java/lang/IllegalArgumentException", "kestrovan: the model is larger than GLPK takes");
        return nullptr;
    }
    NamedModel named;
    SolverModel& model = named.model;
    model.allocate(n, m, entries);
    model.maximize = maximize == JNI_TRUE;
    model.constant = constant;
    if (!copyModelArrays(env, arrays, model)) return nullptr;
    named.columnNames = splitNames(env, columnNames, n);
    named.rowNames = splitNames(env, rowNames, m);
    if (name != nullptr) named.name = splitNames(env, name, 1).front();
    std::string file;
    if (env->ExceptionCheck() || !fileNameOf(env, path, file)) return nullptr;
    // GLPK stores and writes bounds as they are, crossed ones included, but
    // would stop on a matrix position out of range or given twice.
    if (findMatrixFault(m, n, entries, model.rowIdx.data(), model.colIdx.data(), model.entryVal.data()).kind !=
        MatrixFault::None) {
        throwJava(env, "java/lang/IllegalArgumentException", "kestrovan: a matrix entry is out of range, repeated or not finite");
        return nullptr;
    }

    StringSink text;
    const ModelFileError error = writeLpFile(named, file, text);
    jobjectArray slots = newSlots(env);
    if (slots == nullptr) return nullptr;
    if (!put(env, slots, org_kestrovan_formats_GlpkFormats_TEXT, bytesOf(env, text.text())) || !putError(env, slots, error))
        return nullptr;
    return slots;
}

}  // namespace
}  // namespace kestrovan

extern "C" JNIEXPORT jobjectArray JNICALL Java_org_kestrovan_formats_GlpkFormats_readNative(
    JNIEnv* env, jclass, jint format, jbyteArray path, jbyteArray dataPath, jbyteArray modelFilesFolder,
    jdouble timeLimit, jobject reader) {
    try {
        return kestrovan::read(env, format, path, dataPath, modelFilesFolder, timeLimit, reader);
    } catch (...) {
        kestrovan::throwForCurrentException(env);
        return nullptr;
    }
}

extern "C" JNIEXPORT jobjectArray JNICALL Java_org_kestrovan_formats_GlpkFormats_writeNative(
    JNIEnv* env, jclass, jint format, jbyteArray path, jdoubleArray colLower, jdoubleArray colUpper, jdoubleArray cost,
    jbooleanArray integer, jint ncols, jdoubleArray rowLower, jdoubleArray rowUpper, jint nrows, jintArray entryRow,
    jintArray entryCol, jdoubleArray entryVal, jint nnz, jbyteArray columnNames, jbyteArray rowNames, jbyteArray name,
    jboolean maximize, jdouble constant) {
    try {
        return kestrovan::write(env, format, path, colLower, colUpper, cost, integer, ncols, rowLower, rowUpper, nrows,
                                entryRow, entryCol, entryVal, nnz, columnNames, rowNames, name, maximize, constant);
    } catch (...) {
        kestrovan::throwForCurrentException(env);
        return nullptr;
    }
}
