// SPDX-License-Identifier: GPL-3.0-or-later
// A JNI host without a JVM: loads one of kestrovan's libraries (LoadLibrary on
// Windows, dlopen on Linux), finds its entry by the exported name a JVM looks
// up, and calls it with a JNI function table of its own that serves the
// arrays from memory.
//
//   kestrovan-host LIBRARY CALL_FILE...
//
// A call file holds one call's arguments. Three kinds, told apart by their
// first four bytes:
//   - a runGLPK call (written by WriteCalls.java), for the library kestrovan:
//     the nine arrays of Java_kestrovan_runGLPK;
//   - a solver call (recorded by solver_recorder.cpp in a JVM that ran
//     Solver.solve), for the library kestrovan_solver: the request and the
//     result objects the Java side passed, every field by name and signature.
//     The host serves their fields to the library by name (GetFieldID,
//     Get<Type>Field, Set<Type>Field), as a JVM does;
//   - a model-file call (recorded by solver_recorder.cpp in a JVM that ran
//     Model.readLp, readMathProg or writeLp), for the library kestrovan_solver:
//     the arguments of GlpkFormats' readNative or writeNative in order, the
//     file names as bytes. The host stands in for the ModelRead a read is
//     handed (its answers recorded; no reason to stop, so only the native
//     side's own time limit stops a read; for a read that keeps MathProg's
//     translator, made-up solution values for the statements after solve;)
//     and runs the call on a thread with the reading thread's 16 MB stack, as
//     ModelRead does.
// For each call the host writes, on standard output:
//
//   === call NAME                          (or: === solve NAME, === read NAME,
//                                           === write NAME)
//   <whatever the library wrote>           (a solver call: "log: LINE" for each
//                                           line handed to the log consumer, then
//                                           "arg OBJECT.FIELD: V V ..." for each field
//                                           the call changed, an array's elements
//                                           or a number, numbers as %.17g; the
//                                           result's seconds as "time", its
//                                           iterations and nodes as "iterations=N"
//                                           and "nodes=N"; a model-file call:
//                                           "log: LINE" for each line handed to
//                                           ModelRead.line, "solutionFor:" and the
//                                           model's slots as "model NAME: V..." where
//                                           the read asks for a solution, then
//                                           "slot NAME: V..."
//                                           for each slot of the array returned,
//                                           then "=== file NAME" and the text of
//                                           each file the recording names, such as
//                                           the LP file written)
//   === returned: no exception             (or: exception CLASS: MESSAGE)
//
// Before the first solver call the host calls the solver library's version
// entry and writes "=== glpk version: TEXT".
// A solver call that returns without an exception must have read every field
// of the request: one it never read is a setting lost on the way (a field
// added on the Java side without its line in the solver entry), reported as a
// misuse.
//
// The same source is built for Linux and for each Windows and ARM64 target, so
// the outputs can be compared (byte for byte up to line ends on Windows for
// runGLPK; number by number for the solver).
//
// Exceptions are recorded, not thrown: FindClass hands out a handle naming the
// class, ThrowNew keeps the class and message as the pending exception. A
// library that misuses JNI (a call other than the exception and
// local-reference functions while an exception is pending, an array of the
// wrong type, a null array, a handle the host never gave out) makes the host
// report it on standard error and exit with status 2. A JNI function the host
// does not serve ends it at once with status 3, naming the function's slot in
// the table.
#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "kestrovan.h"
#include "org_kestrovan_Solver.h"
#include "org_kestrovan_formats_GlpkFormats.h"

#include <pthread.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// The entries the host calls. Their types come from the headers javac writes
// from the Java classes, so the host follows a change of a native method's
// parameters by itself; a renamed native method is a change of its line here.
using RunGlpkEntry = decltype(&Java_kestrovan_runGLPK);
using SolverEntry = decltype(&Java_org_kestrovan_Solver_solveNative);
using VersionEntry = decltype(&Java_org_kestrovan_Solver_glpkVersionNative);
constexpr const char* kRunGlpkName = "Java_kestrovan_runGLPK";
constexpr const char* kSolverName = "Java_org_kestrovan_Solver_solveNative";
constexpr const char* kVersionName = "Java_org_kestrovan_Solver_glpkVersionNative";
using ReadEntry = decltype(&Java_org_kestrovan_formats_GlpkFormats_readNative);
using WriteEntry = decltype(&Java_org_kestrovan_formats_GlpkFormats_writeNative);
constexpr const char* kReadName = "Java_org_kestrovan_formats_GlpkFormats_readNative";
constexpr const char* kWriteName = "Java_org_kestrovan_formats_GlpkFormats_writeNative";
// The model files' entries are the solver library's third and fourth exports.
constexpr unsigned kReadOrdinal = 3, kWriteOrdinal = 4;
// The stack of ModelRead's reading thread (ModelRead.STACK_BYTES): the
// translator's stack floor is measured against the stack it runs on.
constexpr std::size_t kReadingStackBytes = std::size_t{16} << 20;
// Fields of the result that are not results: the solve's measured seconds,
// printed as "time" since no two runs agree, and its simplex iterations and
// branch and bound's nodes, printed as "iterations=N" and "nodes=N" since
// branch and bound may take other paths where the C library sorts equal keys
// in another order (Windows' qsort is not glibc's).
constexpr const char* kSecondsField = "seconds";
constexpr const char* kIterationsField = "iterations";
constexpr const char* kNodesField = "nodes";

// An entry's parameters after JNIEnv* and the class, as a tuple type, and the
// bytes they take on the stack of 32-bit Windows (the @N of the decorated
// name: every argument takes a multiple of 4 bytes).
template <typename F>
struct EntryParameters;
template <typename R, typename Class, typename... Args>
struct EntryParameters<R(JNICALL*)(JNIEnv*, Class, Args...)> {
    using Tuple = std::tuple<Args...>;
    static constexpr std::size_t stackBytes = (2 * sizeof(void*)) + (((sizeof(Args) + 3) / 4 * 4) + ... + 0);
};
// The solver entry takes the request and the result: a changed parameter
// list stops this compiling.
static_assert(std::is_same_v<EntryParameters<SolverEntry>::Tuple, std::tuple<jobject, jobject>>);

// One Java array: its element type ('I', 'D', 'B' or 'Z', as in a JNI
// signature) and its elements' bytes in the machine's order, or 'L' for an
// array of objects and its elements.
struct FakeArray {
    char kind;
    jsize length;
    std::vector<unsigned char> bytes;
    std::vector<jobject> objects;
};

// One field of a recorded object: its name, JNI signature, tag ('z' 'i' 'j'
// 'd' a number in bits, 'N' null, 'O' another object, 'I' 'D' 'Z' 'B' an
// array) and value.
struct FakeField {
    std::string name, signature;
    char tag;
    std::uint64_t bits = 0;
    std::unique_ptr<FakeArray> array;
    bool read = false;  // the library read it (Get<Type>Field, GetObjectField)
};

// A recorded object (the solver call's request or result); its class name in
// JNI's form ("org/kestrovan/internal/SolveRequest").
struct FakeInstance {
    std::string className;
    std::vector<FakeField> fields;

    FakeField* field(const std::string& name) {
        for (auto& f : fields)
            if (f.name == name) return &f;
        return nullptr;
    }
};

struct PendingException {
    std::string className;
    std::string message;
};

// What the fake JVM knows during one call. Handles are addresses of entries
// of these deques, which never move them.
struct HostState {
    std::deque<std::string> classes;   // FindClass and GetObjectClass handles point at these names
    std::deque<std::string> strings;   // NewStringUTF
    std::deque<std::string> methods;   // GetMethodID, GetStaticMethodID: "name signature"
    // GetFieldID: "class name signature", one entry each, kept across calls (a
    // library may keep field IDs as long as the class is loaded).
    std::deque<std::string> fieldIds;
    std::vector<FakeInstance*> instances;  // the current solver call's request and result
    std::vector<FakeArray*> arguments;     // the current model-file call's arrays
    std::deque<FakeArray> created;         // New<Type>Array, NewObjectArray
    bool keepsTranslator = false, wantsLines = false;  // the ModelRead's answers
    std::optional<PendingException> pending;
    int misuses = 0;
};

HostState state;

// The objects a solver call is given or asks for: the log consumer and the
// current thread.
struct FakeObject {
    const char* what;
};
FakeObject logConsumer{"log consumer"};
FakeObject currentThread{"thread"};
FakeObject modelReader{"model reader"};
constexpr const char* kModelReadClass = "org/kestrovan/formats/ModelRead";

void misuse(const char* function, const std::string& what) {
    std::fprintf(stderr, "kestrovan-host: JNI misuse in %s: %s\n", function, what.c_str());
    ++state.misuses;
}

// The checks -Xcheck:jni makes for a function that may not run with an
// exception pending.
bool mayRun(const char* function) {
    if (!state.pending) return true;
    misuse(function, "called with " + state.pending->className + " pending");
    return false;
}

template <typename T>
const T* handedOut(const std::deque<T>& handles, const void* handle) {
    for (const auto& h : handles)
        if (static_cast<const void*>(&h) == handle) return &h;
    return nullptr;
}

FakeArray* arrayOf(const char* function, jarray array, char kind) {
    auto* a = reinterpret_cast<FakeArray*>(array);
    if (a == nullptr) {
        misuse(function, "null array");
        return nullptr;
    }
    if (a->kind != kind) {
        misuse(function, std::string("array of type ") + a->kind + ", expected " + kind);
        return nullptr;
    }
    return a;
}

const std::string* classOf(jclass cls) { return handedOut(state.classes, cls); }

jsize JNICALL getArrayLength(JNIEnv*, jarray array) {
    if (!mayRun("GetArrayLength")) return 0;
    auto* a = reinterpret_cast<FakeArray*>(array);
    if (a == nullptr) {
        misuse("GetArrayLength", "null array (a JVM crashes here)");
        return 0;
    }
    return a->length;
}

constexpr const char* regionName(char kind, bool set) {
    switch (kind) {
        case 'I': return set ? "SetIntArrayRegion" : "GetIntArrayRegion";
        case 'D': return set ? "SetDoubleArrayRegion" : "GetDoubleArrayRegion";
        case 'Z': return set ? "SetBooleanArrayRegion" : "GetBooleanArrayRegion";
        default: return set ? "SetByteArrayRegion" : "GetByteArrayRegion";
    }
}

// The array whose elements [start, start + length) a region call copies, or
// null: like the JVM, a range outside the array copies nothing and leaves
// ArrayIndexOutOfBoundsException pending.
FakeArray* regionOf(const char* name, jarray array, char kind, jsize start, jsize length, const void* buffer) {
    if (!mayRun(name)) return nullptr;
    FakeArray* a = arrayOf(name, array, kind);
    if (a == nullptr) return nullptr;
    if (start < 0 || length < 0 || start > a->length || length > a->length - start) {
        state.pending = PendingException{"java/lang/ArrayIndexOutOfBoundsException",
                                         "Array region " + std::to_string(start) + ".." +
                                             std::to_string(static_cast<long long>(start) + length) +
                                             " out of bounds for length " + std::to_string(a->length)};
        return nullptr;
    }
    if (length > 0 && buffer == nullptr) {
        misuse(name, "null buffer");
        return nullptr;
    }
    return length > 0 ? a : nullptr;
}

template <typename Array, typename T, char Kind>
void JNICALL getRegion(JNIEnv*, Array array, jsize start, jsize length, T* buffer) {
    if (FakeArray* a = regionOf(regionName(Kind, false), array, Kind, start, length, buffer))
        std::memcpy(buffer, a->bytes.data() + static_cast<std::size_t>(start) * sizeof(T),
                    static_cast<std::size_t>(length) * sizeof(T));
}

template <typename Array, typename T, char Kind>
void JNICALL setRegion(JNIEnv*, Array array, jsize start, jsize length, const T* buffer) {
    if (FakeArray* a = regionOf(regionName(Kind, true), array, Kind, start, length, buffer))
        std::memcpy(a->bytes.data() + static_cast<std::size_t>(start) * sizeof(T), buffer,
                    static_cast<std::size_t>(length) * sizeof(T));
}

jboolean JNICALL exceptionCheck(JNIEnv*) { return state.pending ? JNI_TRUE : JNI_FALSE; }

void JNICALL exceptionClear(JNIEnv*) { state.pending.reset(); }

// Every class is found: the JVM running kestrovan has the exception classes
// the library names, its own exception classes included.
jclass JNICALL findClass(JNIEnv*, const char* name) {
    if (!mayRun("FindClass")) return nullptr;
    if (name == nullptr) {
        misuse("FindClass", "null name");
        return nullptr;
    }
    state.classes.emplace_back(name);
    return reinterpret_cast<jclass>(&state.classes.back());
}

FakeInstance* instanceOf(jobject object) {
    for (FakeInstance* i : state.instances)
        if (reinterpret_cast<jobject>(i) == object) return i;
    return nullptr;
}

jclass JNICALL getObjectClass(JNIEnv*, jobject object) {
    if (!mayRun("GetObjectClass")) return nullptr;
    if (const FakeInstance* instance = instanceOf(object)) {
        state.classes.push_back(instance->className);
    } else if (object == reinterpret_cast<jobject>(&logConsumer)) {
        state.classes.emplace_back("java/util/function/Consumer");
    } else if (object == reinterpret_cast<jobject>(&modelReader)) {
        state.classes.emplace_back(kModelReadClass);
    } else {
        misuse("GetObjectClass", "an object other than the log consumer, the model reader, the request and the result");
        return nullptr;
    }
    return reinterpret_cast<jclass>(&state.classes.back());
}

// A field of a recorded object's class: the same handle for the same field
// every time, as a JVM's field IDs.
jfieldID JNICALL getFieldId(JNIEnv*, jclass cls, const char* name, const char* signature) {
    if (!mayRun("GetFieldID")) return nullptr;
    const std::string* className = classOf(cls);
    if (className == nullptr || name == nullptr || signature == nullptr) {
        misuse("GetFieldID", "a class handle the host did not hand out, or a null name");
        return nullptr;
    }
    FakeField* field = nullptr;
    for (FakeInstance* i : state.instances)
        if (i->className == *className && (field = i->field(name)) != nullptr) break;
    if (field == nullptr || field->signature != signature) {
        state.pending = PendingException{"java/lang/NoSuchFieldError", name};
        return nullptr;
    }
    const std::string id = *className + " " + name + " " + signature;
    for (const auto& known : state.fieldIds)
        if (known == id) return reinterpret_cast<jfieldID>(const_cast<std::string*>(&known));
    state.fieldIds.push_back(id);
    return reinterpret_cast<jfieldID>(&state.fieldIds.back());
}

// The field of `object` that `id` names, if its signature is `signature` (or,
// for GetObjectField, any reference signature); null after reporting a misuse.
FakeField* fieldOf(const char* function, jobject object, jfieldID id, const char* signature) {
    if (!mayRun(function)) return nullptr;
    FakeInstance* instance = instanceOf(object);
    const std::string* key = handedOut(state.fieldIds, id);
    if (instance == nullptr || key == nullptr) {
        misuse(function, "an object or field ID the host did not hand out");
        return nullptr;
    }
    const auto first = key->find(' '), second = key->find(' ', first + 1);
    const std::string className = key->substr(0, first), name = key->substr(first + 1, second - first - 1),
                      fieldSignature = key->substr(second + 1);
    FakeField* field = instance->field(name);
    const bool reference = fieldSignature[0] == '[' || fieldSignature[0] == 'L';
    if (className != instance->className || field == nullptr ||
        (signature != nullptr ? fieldSignature != signature : !reference)) {
        misuse(function, "field " + *key + " read or written as another type, or of another class");
        return nullptr;
    }
    return field;
}

template <typename T, char Signature>
T JNICALL getField(JNIEnv*, jobject object, jfieldID id) {
    constexpr char signature[2] = {Signature, 0};
    FakeField* f = fieldOf("Get<Type>Field", object, id, signature);
    T value{};
    if (f == nullptr) return value;
    f->read = true;
    std::memcpy(&value, &f->bits, sizeof value);
    return value;
}

template <typename T, char Signature>
void JNICALL setField(JNIEnv*, jobject object, jfieldID id, T value) {
    constexpr char signature[2] = {Signature, 0};
    if (FakeField* f = fieldOf("Set<Type>Field", object, id, signature)) {
        f->bits = 0;
        std::memcpy(&f->bits, &value, sizeof value);
    }
}

jobject JNICALL getObjectField(JNIEnv*, jobject object, jfieldID id) {
    FakeField* f = fieldOf("GetObjectField", object, id, nullptr);
    if (f == nullptr) return nullptr;
    f->read = true;
    if (f->tag == 'N') return nullptr;
    if (f->tag == 'O') {
        if (f->signature == "Ljava/util/function/Consumer;") return reinterpret_cast<jobject>(&logConsumer);
        misuse("GetObjectField", "an object field the host cannot serve: " + f->name);
        return nullptr;
    }
    return reinterpret_cast<jobject>(f->array.get());
}

jint JNICALL ensureLocalCapacity(JNIEnv*, jint capacity) {
    if (!mayRun("EnsureLocalCapacity")) return -1;
    return capacity >= 0 ? 0 : -1;
}

jint JNICALL throwNew(JNIEnv*, jclass cls, const char* message) {
    if (!mayRun("ThrowNew")) return -1;
    const std::string* name = classOf(cls);
    if (name == nullptr) {
        misuse("ThrowNew", "a class handle FindClass did not return");
        return -1;
    }
    state.pending = PendingException{*name, message == nullptr ? "(null)" : message};
    return 0;
}

// Whether ref is an array the current call holds: one of its objects'
// fields, one of its arguments, or one the library made.
bool isKnownArray(jobject ref) {
    for (FakeInstance* i : state.instances)
        for (const auto& f : i->fields)
            if (f.array != nullptr && reinterpret_cast<jobject>(f.array.get()) == ref) return true;
    for (FakeArray* a : state.arguments)
        if (reinterpret_cast<jobject>(a) == ref) return true;
    return handedOut(state.created, ref) != nullptr;
}

void JNICALL deleteLocalRef(JNIEnv*, jobject ref) {
    if (ref != nullptr && classOf(reinterpret_cast<jclass>(ref)) == nullptr && handedOut(state.strings, ref) == nullptr &&
        ref != reinterpret_cast<jobject>(&currentThread) && ref != reinterpret_cast<jobject>(&logConsumer) &&
        ref != reinterpret_cast<jobject>(&modelReader) && !isKnownArray(ref))
        misuse("DeleteLocalRef", "a reference this host did not hand out");
}

// A new array of the element type Kind, its elements zero, as the JVM makes it.
template <typename Array, typename T, char Kind>
Array JNICALL newArray(JNIEnv*, jsize length) {
    if (!mayRun("New<Type>Array")) return nullptr;
    if (length < 0) {
        state.pending = PendingException{"java/lang/NegativeArraySizeException", std::to_string(length)};
        return nullptr;
    }
    state.created.push_back(FakeArray{Kind, length, std::vector<unsigned char>(static_cast<std::size_t>(length) * sizeof(T)), {}});
    return reinterpret_cast<Array>(&state.created.back());
}

jobjectArray JNICALL newObjectArray(JNIEnv*, jsize length, jclass cls, jobject initial) {
    if (!mayRun("NewObjectArray")) return nullptr;
    if (classOf(cls) == nullptr || length < 0) {
        misuse("NewObjectArray", "a class handle the host did not hand out, or a negative length");
        return nullptr;
    }
    state.created.push_back(FakeArray{'L', length, {}, std::vector<jobject>(static_cast<std::size_t>(length), initial)});
    return reinterpret_cast<jobjectArray>(&state.created.back());
}

void JNICALL setObjectArrayElement(JNIEnv*, jobjectArray array, jsize index, jobject value) {
    if (!mayRun("SetObjectArrayElement")) return;
    FakeArray* a = arrayOf("SetObjectArrayElement", array, 'L');
    if (a == nullptr) return;
    if (index < 0 || index >= a->length) {
        state.pending = PendingException{"java/lang/ArrayIndexOutOfBoundsException",
                                         "Index " + std::to_string(index) + " out of bounds for length " +
                                             std::to_string(a->length)};
        return;
    }
    if (value != nullptr && !isKnownArray(value) && handedOut(state.strings, value) == nullptr) {
        misuse("SetObjectArrayElement", "an object the host did not hand out");
        return;
    }
    a->objects[static_cast<std::size_t>(index)] = value;
}

// The methods the solver entry looks up: the consumer's accept, and Thread's
// currentThread and isInterrupted (no thread here is ever interrupted).
jmethodID methodId(const char* function, jclass cls, const char* name, const char* signature) {
    if (!mayRun(function)) return nullptr;
    if (classOf(cls) == nullptr || name == nullptr || signature == nullptr) {
        misuse(function, "a class handle the host did not hand out, or a null name");
        return nullptr;
    }
    state.methods.push_back(*classOf(cls) + "." + name + signature);
    return reinterpret_cast<jmethodID>(&state.methods.back());
}

jmethodID JNICALL getMethodId(JNIEnv*, jclass cls, const char* name, const char* signature) {
    return methodId("GetMethodID", cls, name, signature);
}

jmethodID JNICALL getStaticMethodId(JNIEnv*, jclass cls, const char* name, const char* signature) {
    return methodId("GetStaticMethodID", cls, name, signature);
}

bool isMethod(const char* function, jmethodID method, const char* expected) {
    const std::string* m = handedOut(state.methods, method);
    if (m != nullptr && *m == expected) return true;
    misuse(function, std::string("not the method ") + expected);
    return false;
}

jstring JNICALL newStringUtf(JNIEnv*, const char* text) {
    if (!mayRun("NewStringUTF")) return nullptr;
    if (text == nullptr) return nullptr;
    state.strings.emplace_back(text);
    return reinterpret_cast<jstring>(&state.strings.back());
}

// The Call*Method functions the library reaches: C++'s JNIEnv wrappers hand
// their arguments on as a va_list, to the V forms.

// The log consumer's accept(line) and ModelRead's line(bytes): the line goes
// to standard output.
void JNICALL callVoidMethodV(JNIEnv*, jobject object, jmethodID method, va_list args) {
    if (!mayRun("CallVoidMethodV")) return;
    if (object == reinterpret_cast<jobject>(&modelReader)) {
        if (!isMethod("CallVoidMethodV", method, "org/kestrovan/formats/ModelRead.line([B)V")) return;
        FakeArray* line = arrayOf("CallVoidMethodV", va_arg(args, jbyteArray), 'B');
        if (line == nullptr || !isKnownArray(reinterpret_cast<jobject>(line))) {
            misuse("CallVoidMethodV", "ModelRead.line given something other than a byte array of the library's");
            return;
        }
        std::printf("log: %s\n", std::string(line->bytes.begin(), line->bytes.end()).c_str());
        return;
    }
    if (object != reinterpret_cast<jobject>(&logConsumer) ||
        !isMethod("CallVoidMethodV", method, "java/util/function/Consumer.accept(Ljava/lang/Object;)V"))
        return;
    const std::string* line = handedOut(state.strings, va_arg(args, jstring));
    if (line == nullptr) {
        misuse("CallVoidMethodV", "a string NewStringUTF did not return");
        return;
    }
    std::printf("log: %s\n", line->c_str());
}

jobject JNICALL callStaticObjectMethodV(JNIEnv*, jclass, jmethodID method, va_list) {
    if (!mayRun("CallStaticObjectMethodV") ||
        !isMethod("CallStaticObjectMethodV", method, "java/lang/Thread.currentThread()Ljava/lang/Thread;"))
        return nullptr;
    return reinterpret_cast<jobject>(&currentThread);
}

void print(const std::string& text);
void printSlots(jobjectArray returned, const char* label);

// The values ModelRead.solutionFor hands back for a model of that many rows
// and columns, as a solver would: rows' primal and dual values, then the
// columns'. Made up, the same on every platform: row i's primal value i + 0.5
// and dual -i / 4, column j's primal value j + 1 and dual j / 8.
jobjectArray solutionValues(jsize rows, jsize columns) {
    state.created.push_back(FakeArray{'L', 4, {}, std::vector<jobject>(4)});
    FakeArray& parts = state.created.back();
    for (int k = 0; k < 4; ++k) {
        const jsize n = k < 2 ? rows : columns;
        std::vector<jdouble> values(static_cast<std::size_t>(n));
        for (jsize i = 0; i < n; ++i)
            values[static_cast<std::size_t>(i)] = k == 0 ? i + 0.5 : k == 1 ? -i / 4.0 : k == 2 ? i + 1.0 : i / 8.0;
        state.created.push_back(FakeArray{'D', n, std::vector<unsigned char>(values.size() * sizeof(jdouble)), {}});
        if (n > 0) std::memcpy(state.created.back().bytes.data(), values.data(), state.created.back().bytes.size());
        parts.objects[static_cast<std::size_t>(k)] = reinterpret_cast<jobject>(&state.created.back());
    }
    return reinterpret_cast<jobjectArray>(&parts);
}

// ModelRead's stopReason(): none (only the native side's own time limit stops
// a read here); its solutionFor(model): the model is shown, and made-up values
// handed back for the statements after solve;.
jobject JNICALL callObjectMethodV(JNIEnv*, jobject object, jmethodID method, va_list args) {
    if (!mayRun("CallObjectMethodV")) return nullptr;
    if (object != reinterpret_cast<jobject>(&modelReader)) {
        misuse("CallObjectMethodV", "an object other than the model reader");
        return nullptr;
    }
    const std::string* m = handedOut(state.methods, method);
    if (m != nullptr && *m == "org/kestrovan/formats/ModelRead.stopReason()Ljava/lang/String;") return nullptr;
    if (m == nullptr || *m != "org/kestrovan/formats/ModelRead.solutionFor([Ljava/lang/Object;)[[D") {
        misuse("CallObjectMethodV", "not stopReason or solutionFor of ModelRead");
        return nullptr;
    }
    if (!state.keepsTranslator) misuse("CallObjectMethodV", "solutionFor asked by a read that keeps no translator");
    auto model = va_arg(args, jobjectArray);
    FakeArray* slots = arrayOf("CallObjectMethodV", model, 'L');
    if (slots == nullptr || slots->length != org_kestrovan_formats_GlpkFormats_SLOTS) {
        misuse("CallObjectMethodV", "solutionFor given something other than the model's slots");
        return nullptr;
    }
    print("solutionFor:\n");
    printSlots(model, "model");
    const auto lengthOf = [&](jsize slot) {
        const auto* a = reinterpret_cast<const FakeArray*>(slots->objects[static_cast<std::size_t>(slot)]);
        return a != nullptr ? a->length : 0;
    };
    return solutionValues(lengthOf(org_kestrovan_formats_GlpkFormats_ROW_LOWER),
                          lengthOf(org_kestrovan_formats_GlpkFormats_COLUMN_LOWER));
}

jobject JNICALL getObjectArrayElement(JNIEnv*, jobjectArray array, jsize index) {
    if (!mayRun("GetObjectArrayElement")) return nullptr;
    FakeArray* a = arrayOf("GetObjectArrayElement", array, 'L');
    if (a == nullptr) return nullptr;
    if (index < 0 || index >= a->length) {
        state.pending = PendingException{"java/lang/ArrayIndexOutOfBoundsException",
                                         "Index " + std::to_string(index) + " out of bounds for length " +
                                             std::to_string(a->length)};
        return nullptr;
    }
    return a->objects[static_cast<std::size_t>(index)];
}

jboolean JNICALL callBooleanMethodV(JNIEnv*, jobject object, jmethodID method, va_list) {
    if (!mayRun("CallBooleanMethodV")) return JNI_FALSE;
    if (object == reinterpret_cast<jobject>(&modelReader)) {
        const std::string* m = handedOut(state.methods, method);
        if (m != nullptr && *m == "org/kestrovan/formats/ModelRead.keepsTranslator()Z")
            return state.keepsTranslator ? JNI_TRUE : JNI_FALSE;
        if (m != nullptr && *m == "org/kestrovan/formats/ModelRead.wantsLines()Z")
            return state.wantsLines ? JNI_TRUE : JNI_FALSE;
        misuse("CallBooleanMethodV", "not a boolean method of ModelRead");
        return JNI_FALSE;
    }
    if (object != reinterpret_cast<jobject>(&currentThread))
        misuse("CallBooleanMethodV", "an object other than the current thread");
    else
        isMethod("CallBooleanMethodV", method, "java/lang/Thread.isInterrupted()Z");
    return JNI_FALSE;
}

// Every slot not served below ends the host, naming the slot: a library that
// starts calling another JNI function must have it added here first.
using Slot = void(JNICALL*)();
template <std::size_t Index>
void JNICALL unserved() {
    std::fprintf(stderr, "kestrovan-host: the library called the JNI function in slot %zu, which this host "
                         "does not serve\n", Index);
    std::fflush(stdout);
    std::_Exit(3);
}

constexpr std::size_t kSlots = sizeof(JNINativeInterface_) / sizeof(Slot);
static_assert(sizeof(JNINativeInterface_) % sizeof(Slot) == 0);

template <std::size_t... I>
void fillUnserved(Slot* slots, std::index_sequence<I...>) {
    ((slots[I] = &unserved<I>), ...);
}

JNINativeInterface_ makeTable() {
    Slot slots[kSlots];
    fillUnserved(slots, std::make_index_sequence<kSlots>{});
    JNINativeInterface_ table;
    std::memcpy(&table, slots, sizeof table);
    table.GetArrayLength = getArrayLength;
    table.GetIntArrayRegion = getRegion<jintArray, jint, 'I'>;
    table.GetDoubleArrayRegion = getRegion<jdoubleArray, jdouble, 'D'>;
    table.GetByteArrayRegion = getRegion<jbyteArray, jbyte, 'B'>;
    table.GetBooleanArrayRegion = getRegion<jbooleanArray, jboolean, 'Z'>;
    table.SetIntArrayRegion = setRegion<jintArray, jint, 'I'>;
    table.SetDoubleArrayRegion = setRegion<jdoubleArray, jdouble, 'D'>;
    table.SetByteArrayRegion = setRegion<jbyteArray, jbyte, 'B'>;
    table.SetBooleanArrayRegion = setRegion<jbooleanArray, jboolean, 'Z'>;
    table.ExceptionCheck = exceptionCheck;
    table.ExceptionClear = exceptionClear;
    table.FindClass = findClass;
    table.GetObjectClass = getObjectClass;
    table.ThrowNew = throwNew;
    table.DeleteLocalRef = deleteLocalRef;
    table.GetMethodID = getMethodId;
    table.GetStaticMethodID = getStaticMethodId;
    table.NewStringUTF = newStringUtf;
    table.CallVoidMethodV = callVoidMethodV;
    table.CallStaticObjectMethodV = callStaticObjectMethodV;
    table.CallBooleanMethodV = callBooleanMethodV;
    table.CallObjectMethodV = callObjectMethodV;
    table.NewByteArray = newArray<jbyteArray, jbyte, 'B'>;
    table.NewIntArray = newArray<jintArray, jint, 'I'>;
    table.NewDoubleArray = newArray<jdoubleArray, jdouble, 'D'>;
    table.NewBooleanArray = newArray<jbooleanArray, jboolean, 'Z'>;
    table.NewObjectArray = newObjectArray;
    table.GetObjectArrayElement = getObjectArrayElement;
    table.SetObjectArrayElement = setObjectArrayElement;
    table.GetFieldID = getFieldId;
    table.GetObjectField = getObjectField;
    table.GetBooleanField = getField<jboolean, 'Z'>;
    table.GetIntField = getField<jint, 'I'>;
    table.GetLongField = getField<jlong, 'J'>;
    table.GetDoubleField = getField<jdouble, 'D'>;
    table.SetBooleanField = setField<jboolean, 'Z'>;
    table.SetIntField = setField<jint, 'I'>;
    table.SetLongField = setField<jlong, 'J'>;
    table.SetDoubleField = setField<jdouble, 'D'>;
    table.EnsureLocalCapacity = ensureLocalCapacity;
    return table;
}

// Call files are big-endian, as Java's DataOutputStream writes them. A runGLPK
// call file: the int 0x4B564331, the call's name (a 2-byte length and the
// bytes), then the nine arrays in runGLPK's order, each as its length (-1 for
// null) and its elements. A solver call file: the int 0x4B565332, the name,
// then the request and the result, each as its class name, its number of
// fields and each field as its name, its signature (texts as a 2-byte length
// and the bytes), one tag byte and its value: 'z' 'i' 'j' 'd' a boolean, int,
// long or double (1, 4, 8, 8 bytes), 'N' null, 'O' another object (the log
// consumer), 'I' 'D' 'B' 'Z' an array of that element type (its length, then
// its elements). A model-file call file: the int 0x4B564D33, the name, the
// entry's name (readNative or writeNative), the number of arguments and each
// as a tag and its value ('i' 'd' 'z' 'N' and arrays as above, 'R' the
// ModelRead: its answers to keepsTranslator() and wantsLines(), a byte each),
// then the number of files to show after the call and their names.
constexpr std::uint32_t kRunGlpkMagic = 0x4B564331, kSolverMagic = 0x4B565332, kModelFileMagic = 0x4B564D33;

class Reader {
public:
    explicit Reader(std::vector<unsigned char> data) : data_(std::move(data)) {}
    std::uint64_t read(std::size_t bytes) {
        if (bytes > data_.size() - pos_) throw std::runtime_error("file ends early");
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) value = value << 8 | data_[pos_++];
        return value;
    }
    bool atEnd() const { return pos_ == data_.size(); }

private:
    std::vector<unsigned char> data_;
    std::size_t pos_ = 0;
};

template <typename T>
void append(std::vector<unsigned char>& bytes, T value) {
    bytes.insert(bytes.end(), reinterpret_cast<const unsigned char*>(&value),
                 reinterpret_cast<const unsigned char*>(&value) + sizeof value);
}

std::unique_ptr<FakeArray> readArray(Reader& r, char kind, std::int32_t length) {
    auto a = std::make_unique<FakeArray>(FakeArray{kind, length, {}, {}});
    for (std::int32_t i = 0; i < length; ++i) {
        if (kind == 'I') {
            append(a->bytes, static_cast<jint>(static_cast<std::int32_t>(r.read(4))));
        } else if (kind == 'D') {
            const std::uint64_t bits = r.read(8);
            jdouble v;
            std::memcpy(&v, &bits, sizeof v);
            append(a->bytes, v);
        } else {
            a->bytes.push_back(static_cast<unsigned char>(r.read(1)));
        }
    }
    return a;
}

// One argument of a model-file call.
struct Argument {
    char tag;
    std::uint64_t bits = 0;            // 'i' 'd' 'z'
    std::unique_ptr<FakeArray> array;  // 'B' 'D' 'I' 'Z'
    bool keepsTranslator = false, wantsLines = false;  // 'R'
};

enum class CallKind { RunGlpk, Solver, ModelFile };

struct Call {
    CallKind kind = CallKind::RunGlpk;
    std::string name;
    std::unique_ptr<FakeArray> arrays[9];   // a runGLPK call
    FakeInstance request, result;           // a solver call
    std::string entry;                      // a model-file call: readNative or writeNative
    std::vector<Argument> arguments;
    std::vector<std::string> shown;         // files printed after it
};

std::string readText(Reader& r) {
    const auto length = static_cast<std::size_t>(r.read(2));
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(r.read(1));
    return text;
}

FakeInstance readInstance(Reader& r) {
    FakeInstance instance;
    instance.className = readText(r);
    const auto count = r.read(4);
    for (std::uint64_t k = 0; k < count; ++k) {
        FakeField f;
        f.name = readText(r);
        f.signature = readText(r);
        f.tag = static_cast<char>(r.read(1));
        switch (f.tag) {
            case 'z': f.bits = r.read(1); break;
            case 'i': {
                // Kept as the host's jint (32-bit long on 32-bit Windows).
                const auto v = static_cast<jint>(static_cast<std::int32_t>(r.read(4)));
                std::memcpy(&f.bits, &v, sizeof v);
                break;
            }
            case 'j':
            case 'd': f.bits = r.read(8); break;
            case 'I': case 'D': case 'B': case 'Z':
                f.array = readArray(r, f.tag, static_cast<std::int32_t>(r.read(4)));
                break;
            case 'N': case 'O': break;
            default: throw std::runtime_error(std::string("unknown field tag ") + f.tag);
        }
        instance.fields.push_back(std::move(f));
    }
    return instance;
}

Argument readArgument(Reader& r) {
    Argument a;
    a.tag = static_cast<char>(r.read(1));
    switch (a.tag) {
        case 'i': case 'd': case 'z': a.bits = r.read(a.tag == 'i' ? 4 : a.tag == 'd' ? 8 : 1); break;
        case 'B': case 'D': case 'I': case 'Z':
            a.array = readArray(r, a.tag, static_cast<std::int32_t>(r.read(4)));
            break;
        case 'R':
            a.keepsTranslator = r.read(1) != 0;
            a.wantsLines = r.read(1) != 0;
            break;
        case 'N': break;
        default: throw std::runtime_error(std::string("unknown argument tag ") + a.tag);
    }
    return a;
}

Call readCall(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open");
    Reader r(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
    Call call;
    const auto magic = r.read(4);
    if (magic != kRunGlpkMagic && magic != kSolverMagic && magic != kModelFileMagic)
        throw std::runtime_error("not a call file");
    call.kind = magic == kSolverMagic ? CallKind::Solver : magic == kModelFileMagic ? CallKind::ModelFile : CallKind::RunGlpk;
    call.name = readText(r);
    if (call.kind == CallKind::Solver) {
        call.request = readInstance(r);
        call.result = readInstance(r);
    } else if (call.kind == CallKind::ModelFile) {
        call.entry = readText(r);
        if (call.entry != "readNative" && call.entry != "writeNative")
            throw std::runtime_error("unknown model-file entry " + call.entry);
        for (auto count = r.read(4); count > 0; --count) call.arguments.push_back(readArgument(r));
        for (auto count = r.read(4); count > 0; --count) call.shown.push_back(readText(r));
    } else {
        static const char kinds[9] = {'I', 'D', 'I', 'I', 'D', 'D', 'B', 'D', 'D'};
        for (int k = 0; k < 9; ++k) {
            const auto length = static_cast<std::int32_t>(r.read(4));
            if (length >= 0) call.arrays[k] = readArray(r, kinds[k], length);
        }
    }
    if (!r.atEnd()) throw std::runtime_error("data after the last argument");
    return call;
}

template <typename T>
T handle(const std::unique_ptr<FakeArray>& a) {
    return reinterpret_cast<T>(a.get());
}

// Where a library's entry is: its own name on Linux and 64-bit Windows; on
// 32-bit Windows the decorated name a JVM looks up first, which must also be
// the given ordinal (the .def file's).
template <typename Entry>
Entry findEntry(const char* library, const char* plainName, unsigned ordinal) {
    static_cast<void>(ordinal);  // checked on 32-bit Windows only
#if defined(_WIN32)
    HMODULE module = LoadLibraryA(library);
    if (module == nullptr) {
        std::fprintf(stderr, "kestrovan-host: LoadLibrary(%s) failed, error %lu\n", library, GetLastError());
        return nullptr;
    }
#if defined(_WIN64)
    const std::string name = plainName;
#else
    const std::string name =
        "_" + std::string(plainName) + "@" + std::to_string(EntryParameters<Entry>::stackBytes);
#endif
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, name.c_str())));
    if (entry == nullptr) {
        std::fprintf(stderr, "kestrovan-host: %s does not export %s\n", library, name.c_str());
        return nullptr;
    }
#if !defined(_WIN64)
    auto byOrdinal =
        reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
    if (byOrdinal != entry) {
        std::fprintf(stderr, "kestrovan-host: ordinal %u of %s is not %s\n", ordinal, library, name.c_str());
        return nullptr;
    }
#endif
    return entry;
#else
    void* module = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "kestrovan-host: %s\n", dlerror());
        return nullptr;
    }
    auto entry = reinterpret_cast<Entry>(dlsym(module, plainName));
    if (entry == nullptr) std::fprintf(stderr, "kestrovan-host: %s\n", dlerror());
    return entry;
#endif
}

void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// A field's value as the host prints it: an array's elements, or the number.
std::string valueText(const FakeField& f) {
    std::string text;
    char number[64];
    const auto add = [&] { text += ' '; text += number; };
    if (f.array != nullptr) {
        const FakeArray& a = *f.array;
        for (jsize i = 0; i < a.length; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (a.kind == 'D') {
                double v;
                std::memcpy(&v, a.bytes.data() + at * sizeof v, sizeof v);
                std::snprintf(number, sizeof number, "%.17g", v);
            } else if (a.kind == 'I') {
                jint v;
                std::memcpy(&v, a.bytes.data() + at * sizeof v, sizeof v);
                std::snprintf(number, sizeof number, "%ld", static_cast<long>(v));
            } else {
                std::snprintf(number, sizeof number, "%d", a.bytes[at]);
            }
            add();
        }
        return text;
    }
    if (f.tag == 'd') {
        double v;
        std::memcpy(&v, &f.bits, sizeof v);
        std::snprintf(number, sizeof number, "%.17g", v);
    } else if (f.tag == 'i') {
        jint v;
        std::memcpy(&v, &f.bits, sizeof v);
        std::snprintf(number, sizeof number, "%ld", static_cast<long>(v));
    } else {
        std::snprintf(number, sizeof number, "%lld", static_cast<long long>(f.bits));
    }
    if (f.name == kSecondsField) return " time";
    add();
    if (f.name == kIterationsField || f.name == kNodesField) return " " + f.name + "=" + text.substr(1);
    return text;
}

// A field's state, to tell whether a call changed it.
std::vector<unsigned char> snapshot(const FakeField& f) {
    if (f.array != nullptr) return f.array->bytes;
    std::vector<unsigned char> bytes(sizeof f.bits);
    std::memcpy(bytes.data(), &f.bits, sizeof f.bits);
    return bytes;
}

// The fields of a solver call's objects that the call changed, one line each.
void printChanged(const char* object, const FakeInstance& instance,
                  const std::vector<std::vector<unsigned char>>& before) {
    for (std::size_t k = 0; k < instance.fields.size(); ++k) {
        const FakeField& f = instance.fields[k];
        if (snapshot(f) != before[k]) std::printf("arg %s.%s:%s\n", object, f.name.c_str(), valueText(f).c_str());
    }
    std::fflush(stdout);
}

std::vector<std::vector<unsigned char>> snapshots(const FakeInstance& instance) {
    std::vector<std::vector<unsigned char>> all;
    for (const FakeField& f : instance.fields) all.push_back(snapshot(f));
    return all;
}


// A recorded argument as the entry's parameter of type T: a number of that
// type, null, an array of the matching element type, or the ModelRead. An
// argument of another kind means the recording and the entry differ.
template <typename T>
T argumentAs(Argument& a, std::size_t index) {
    const auto expect = [&](char tag) {
        if (a.tag != tag)
            throw std::runtime_error("argument " + std::to_string(index + 1) + " is recorded as '" +
                                     std::string(1, a.tag) + "', the entry takes '" + std::string(1, tag) + "'");
    };
    if constexpr (std::is_same_v<T, jint>) {
        expect('i');
        return static_cast<jint>(static_cast<std::int32_t>(a.bits));
    } else if constexpr (std::is_same_v<T, jdouble>) {
        expect('d');
        jdouble v;
        std::memcpy(&v, &a.bits, sizeof v);
        return v;
    } else if constexpr (std::is_same_v<T, jboolean>) {
        expect('z');
        return a.bits != 0 ? JNI_TRUE : JNI_FALSE;
    } else {
        if (a.tag == 'N') return nullptr;
        if constexpr (std::is_same_v<T, jbyteArray>) expect('B');
        else if constexpr (std::is_same_v<T, jdoubleArray>) expect('D');
        else if constexpr (std::is_same_v<T, jintArray>) expect('I');
        else if constexpr (std::is_same_v<T, jbooleanArray>) expect('Z');
        else if constexpr (std::is_same_v<T, jobject>) expect('R');
        else static_assert(sizeof(T) == 0, "a parameter type the model-file calls do not record");
        if constexpr (std::is_same_v<T, jobject>) {
            state.keepsTranslator = a.keepsTranslator;
            state.wantsLines = a.wantsLines;
            return reinterpret_cast<jobject>(&modelReader);
        } else {
            state.arguments.push_back(a.array.get());
            return reinterpret_cast<T>(a.array.get());
        }
    }
}

// Calls a model-file entry with the recorded arguments, typed by the entry's
// own parameters (from the generated header).
template <typename Entry>
jobjectArray callWithArguments(Entry entry, JNIEnv* env, jclass cls, std::vector<Argument>& arguments) {
    using Tuple = typename EntryParameters<Entry>::Tuple;
    constexpr std::size_t count = std::tuple_size_v<Tuple>;
    if (arguments.size() != count)
        throw std::runtime_error(std::to_string(arguments.size()) + " arguments recorded, the entry takes " +
                                 std::to_string(count));
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        // Converted in order before the call, so a mismatch throws before anything runs.
        std::tuple<std::tuple_element_t<I, Tuple>...> values{argumentAs<std::tuple_element_t<I, Tuple>>(arguments[I], I)...};
        return entry(env, cls, std::get<I>(values)...);
    }(std::make_index_sequence<count>{});
}

// Runs work on a thread with the reading thread's stack, as ModelRead does,
// and waits for it.
void onReadingThread(const std::function<void()>& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kReadingStackBytes);
    pthread_t thread;
    auto run = [](void* w) -> void* {
        (*static_cast<const std::function<void()>*>(w))();
        return nullptr;
    };
    const int created = pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attributes);
    if (created != 0) throw std::runtime_error("cannot start the reading thread");
    pthread_join(thread, nullptr);
}

// The names of the slots of a model-file call's result, by index.
const char* slotName(jsize slot) {
    switch (slot) {
        case org_kestrovan_formats_GlpkFormats_COLUMN_LOWER: return "COLUMN_LOWER";
        case org_kestrovan_formats_GlpkFormats_COLUMN_UPPER: return "COLUMN_UPPER";
        case org_kestrovan_formats_GlpkFormats_COST: return "COST";
        case org_kestrovan_formats_GlpkFormats_INTEGER: return "INTEGER";
        case org_kestrovan_formats_GlpkFormats_ROW_LOWER: return "ROW_LOWER";
        case org_kestrovan_formats_GlpkFormats_ROW_UPPER: return "ROW_UPPER";
        case org_kestrovan_formats_GlpkFormats_ENTRY_ROW: return "ENTRY_ROW";
        case org_kestrovan_formats_GlpkFormats_ENTRY_COLUMN: return "ENTRY_COLUMN";
        case org_kestrovan_formats_GlpkFormats_ENTRY_VALUE: return "ENTRY_VALUE";
        case org_kestrovan_formats_GlpkFormats_COLUMN_NAMES: return "COLUMN_NAMES";
        case org_kestrovan_formats_GlpkFormats_ROW_NAMES: return "ROW_NAMES";
        case org_kestrovan_formats_GlpkFormats_NAME: return "NAME";
        case org_kestrovan_formats_GlpkFormats_OBJECTIVE: return "OBJECTIVE";
        case org_kestrovan_formats_GlpkFormats_TEXT: return "TEXT";
        case org_kestrovan_formats_GlpkFormats_ERROR_MESSAGE: return "ERROR_MESSAGE";
        case org_kestrovan_formats_GlpkFormats_ERROR_FILE: return "ERROR_FILE";
        case org_kestrovan_formats_GlpkFormats_ERROR_LINE: return "ERROR_LINE";
        case org_kestrovan_formats_GlpkFormats_ERROR_GLPK: return "ERROR_GLPK";
        default: return "?";
    }
}

// The slots the entry returned, one line each: numbers as %.17g, byte arrays
// as their text (zero bytes, which end each name, as "\0"; GLPK's text keeps
// its line ends).
void printSlots(jobjectArray returned, const char* label) {
    auto* slots = reinterpret_cast<FakeArray*>(returned);
    if (slots == nullptr) {
        print("returned null\n");
        return;
    }
    if (handedOut(state.created, slots) == nullptr || slots->kind != 'L' ||
        slots->length != org_kestrovan_formats_GlpkFormats_SLOTS) {
        misuse("the model-file entry", "returned something other than an Object[SLOTS] it made");
        return;
    }
    for (jsize k = 0; k < slots->length; ++k) {
        const jobject value = slots->objects[static_cast<std::size_t>(k)];
        if (value == nullptr) continue;
        if (handedOut(state.created, value) == nullptr) {
            misuse("the model-file entry", std::string("slot ") + slotName(k) + " holds an object it did not make");
            continue;
        }
        const auto* a = reinterpret_cast<const FakeArray*>(value);
        std::string text = std::string(label) + " " + slotName(k) + ":";
        if (a->kind == 'B') {
            text += ' ';
            for (unsigned char c : a->bytes) text += c == 0 ? std::string("\\0") : std::string(1, static_cast<char>(c));
        } else {
            FakeField f{"", "", a->kind, 0, std::make_unique<FakeArray>(*a), false};
            text += valueText(f);
        }
        print(text + "\n");
    }
}

// A file's text after the call (read in text mode, so Windows' "\r\n" reads
// as "\n", as a Windows program reads its text files).
void printFile(const std::string& name) {
    std::string text = "=== file " + name + "\n";
    std::FILE* f = std::fopen(name.c_str(), "r");
    if (f == nullptr) {
        print(text + "(no such file)\n");
        return;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    if (text.back() != '\n') text += "\n(no line end at the end)\n";
    print(text);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kestrovan-host LIBRARY CALL_FILE...\n");
        return 1;
    }
    std::vector<Call> calls;
    bool runGlpk = false, solver = false, modelFiles = false;
    for (int i = 2; i < argc; ++i) {
        try {
            calls.push_back(readCall(argv[i]));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kestrovan-host: %s: %s\n", argv[i], e.what());
            return 1;
        }
        const CallKind kind = calls.back().kind;
        (kind == CallKind::Solver ? solver : kind == CallKind::ModelFile ? modelFiles : runGlpk) = true;
    }
    // Each library has one entry: only the one the calls need is looked up.
    RunGlpkEntry runEntry = nullptr;
    SolverEntry solverEntry = nullptr;
    VersionEntry versionEntry = nullptr;
    if (runGlpk && (runEntry = findEntry<RunGlpkEntry>(argv[1], kRunGlpkName, 1)) == nullptr) return 1;
    if (solver && ((solverEntry = findEntry<SolverEntry>(argv[1], kSolverName, 1)) == nullptr ||
                   (versionEntry = findEntry<VersionEntry>(argv[1], kVersionName, 2)) == nullptr))
        return 1;
    ReadEntry readEntry = nullptr;
    WriteEntry writeEntry = nullptr;
    if (modelFiles && ((readEntry = findEntry<ReadEntry>(argv[1], kReadName, kReadOrdinal)) == nullptr ||
                       (writeEntry = findEntry<WriteEntry>(argv[1], kWriteName, kWriteOrdinal)) == nullptr))
        return 1;

    JNINativeInterface_ table = makeTable();
    JNIEnv env{};
    env.functions = &table;
    auto* const entryClass = reinterpret_cast<jclass>(&state);  // never used by the library
    if (versionEntry != nullptr) {
        const std::string* version = handedOut(state.strings, versionEntry(&env, entryClass));
        print("=== glpk version: " + (version != nullptr ? *version : std::string("(none)")) + "\n");
        state.strings.clear();
    }
    for (Call& call : calls) {
        if (call.kind == CallKind::ModelFile) {
            const bool read = call.entry == "readNative";
            print((read ? "=== read " : "=== write ") + call.name + "\n");
            // A file shown after the call must be this call's: one left by an earlier run is removed.
            for (const std::string& name : call.shown) std::remove(name.c_str());
            jobjectArray returned = nullptr;
            std::string failure;
            onReadingThread([&] {
                try {
                    returned = read ? callWithArguments(readEntry, &env, entryClass, call.arguments)
                                    : callWithArguments(writeEntry, &env, entryClass, call.arguments);
                } catch (const std::exception& e) {
                    failure = e.what();
                }
            });
            if (!failure.empty()) {
                std::fprintf(stderr, "kestrovan-host: %s: %s\n", call.name.c_str(), failure.c_str());
                return 1;
            }
            std::fflush(stdout);
            if (!state.pending) printSlots(returned, "slot");
            for (const std::string& name : call.shown) printFile(name);
            print(state.pending ? "=== returned: exception " + state.pending->className + ": " + state.pending->message + "\n"
                                : std::string("=== returned: no exception\n"));
        } else if (call.kind == CallKind::Solver) {
            print("=== solve " + call.name + "\n");
            state.instances = {&call.request, &call.result};
            const auto requestBefore = snapshots(call.request), resultBefore = snapshots(call.result);
            solverEntry(&env, entryClass, reinterpret_cast<jobject>(&call.request),
                        reinterpret_cast<jobject>(&call.result));
            std::fflush(stdout);
            printChanged("request", call.request, requestBefore);
            printChanged("result", call.result, resultBefore);
            // A setting of the Java side that the library never reads is a setting lost on the
            // way: every field of the request must be read by a call that returns normally.
            if (!state.pending)
                for (const FakeField& f : call.request.fields)
                    if (!f.read) misuse("the solver entry", "request field " + f.name + " was never read");
            print(state.pending ? "=== returned: exception " + state.pending->className + ": " + state.pending->message + "\n"
                                : std::string("=== returned: no exception\n"));
        } else {
            print("=== call " + call.name + "\n");
            const auto& a = call.arrays;
            runEntry(&env, entryClass, handle<jintArray>(a[0]), handle<jdoubleArray>(a[1]), handle<jintArray>(a[2]),
                     handle<jintArray>(a[3]), handle<jdoubleArray>(a[4]), handle<jdoubleArray>(a[5]),
                     handle<jbyteArray>(a[6]), handle<jdoubleArray>(a[7]), handle<jdoubleArray>(a[8]));
            print(state.pending ? "\n=== returned: exception " + state.pending->className + ": " + state.pending->message + "\n"
                                : std::string("\n=== returned: no exception\n"));
        }
        state.pending.reset();
        state.instances.clear();
        state.arguments.clear();
        state.created.clear();
        state.classes.clear();
        state.strings.clear();
        state.methods.clear();
    }
    if (state.misuses != 0) {
        std::fprintf(stderr, "kestrovan-host: %d JNI misuse(s)\n", state.misuses);
        return 2;
    }
    return 0;
}
