// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the solver library that solves nothing: loaded into a JVM in
// place of libkestrovan_solver.so (-Dkestrovan.solver.library=...), it writes
// the two objects Solver.solve hands the solver entry (the request and the
// result, every field with its name, JNI signature and value) into the file
// named by the system property kestrovan.record.file, as the JNI test host
// (jni_host.cpp) reads it, and leaves the result as it is (all zeros: no
// fault, so Solver.solve returns). The host then replays the very call the
// Java side makes against each platform's library.
//
// The fields are found by reflection, so a field added to either class is
// recorded and served by the host without a change here. The entry's
// parameters are those of the generated header org_kestrovan_Solver.h, which
// this file includes: if the Java declaration changes, this file stops
// compiling until the definition below follows it.
//
// It stands in for the model files' two entries of class
// org.kestrovan.formats.GlpkFormats too (Model.readLp, readMathProg, writeLp):
// each call's arguments are written in order (numbers, arrays, null, and for
// the read's ModelRead what it answers to keepsTranslator() and wantsLines()),
// then the entry throws IllegalStateException("recorded"), which the recording
// program expects. Two more properties: kestrovan.record.path, a file name
// recorded in place of writeNative's path (the Java side writes into a
// temporary name of its own, which the replay need not share), and
// kestrovan.record.show, file names (comma-separated) the host prints after
// the call, such as the files the model itself writes.
#include <jni.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "org_kestrovan_Solver.h"
#include "org_kestrovan_formats_GlpkFormats.h"

namespace {

constexpr std::uint32_t kSolverMagic = 0x4B565332, kModelFileMagic = 0x4B564D33;
constexpr jint kStatic = 0x0008;  // java.lang.reflect.Modifier.STATIC

// Big-endian, as jni_host.cpp's Reader (and Java's DataOutputStream) reads.
class Writer {
public:
    void put(std::uint64_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) data.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
    void tag(char t) { data.push_back(static_cast<unsigned char>(t)); }
    void text(const std::string& s) {
        put(s.size(), 2);
        data.insert(data.end(), s.begin(), s.end());
    }

    std::vector<unsigned char> data;
};

template <typename T>
std::uint64_t bitsOf(T v) {
    std::uint64_t bits = 0;
    static_assert(sizeof v <= sizeof bits);
    std::memcpy(&bits, &v, sizeof v);
    return bits;
}

// Reflection through the JVM: the methods of Class and Field the recorder calls.
struct Reflection {
    JNIEnv* env;
    jmethodID className, declaredFields, fieldName, fieldType, fieldModifiers;

    explicit Reflection(JNIEnv* e) : env(e) {
        jclass classClass = env->FindClass("java/lang/Class");
        jclass fieldClass = env->FindClass("java/lang/reflect/Field");
        className = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
        declaredFields = env->GetMethodID(classClass, "getDeclaredFields", "()[Ljava/lang/reflect/Field;");
        fieldName = env->GetMethodID(fieldClass, "getName", "()Ljava/lang/String;");
        fieldType = env->GetMethodID(fieldClass, "getType", "()Ljava/lang/Class;");
        fieldModifiers = env->GetMethodID(fieldClass, "getModifiers", "()I");
    }

    std::string string(jobject s) {
        const char* chars = env->GetStringUTFChars(static_cast<jstring>(s), nullptr);
        std::string text = chars;
        env->ReleaseStringUTFChars(static_cast<jstring>(s), chars);
        env->DeleteLocalRef(s);
        return text;
    }
    // Class.getName() in JNI's form: "org/kestrovan/internal/SolveRequest", "[D", "int".
    std::string nameOf(jclass cls) {
        std::string name = string(env->CallObjectMethod(cls, className));
        for (char& c : name)
            if (c == '.') c = '/';
        return name;
    }
};

// The JNI signature of a field's type, from its class's name.
std::string signatureOf(const std::string& type) {
    if (type == "boolean") return "Z";
    if (type == "int") return "I";
    if (type == "long") return "J";
    if (type == "double") return "D";
    if (type[0] == '[') return type;
    return "L" + type + ";";
}

// An object: its class's name, then each instance field as its name, its
// signature, one tag and its value: 'z' 'i' 'j' 'd' a boolean, int, long or
// double; 'N' null; 'O' another object; 'I' 'D' 'Z' 'B' an array of that
// element type (its length, then its elements).
template <typename Array, typename T>
void putArray(JNIEnv* env, Writer& out, Array array, char tag, void (JNIEnv::*region)(Array, jsize, jsize, T*)) {
    out.tag(tag);
    const jsize length = env->GetArrayLength(array);
    out.put(static_cast<std::uint32_t>(length), 4);
    std::vector<T> values(static_cast<std::size_t>(length));
    if (length > 0) (env->*region)(array, 0, length, values.data());
    for (T v : values) out.put(bitsOf(v), sizeof v);
}

void record(Reflection& r, Writer& out, jobject object) {
    JNIEnv* env = r.env;
    jclass cls = env->GetObjectClass(object);
    out.text(r.nameOf(cls));
    auto fields = static_cast<jobjectArray>(env->CallObjectMethod(cls, r.declaredFields));
    const jsize count = env->GetArrayLength(fields);
    Writer body;
    std::uint32_t recorded = 0;
    for (jsize k = 0; k < count; ++k) {
        jobject field = env->GetObjectArrayElement(fields, k);
        if ((env->CallIntMethod(field, r.fieldModifiers) & kStatic) != 0) continue;
        const std::string name = r.string(env->CallObjectMethod(field, r.fieldName));
        auto type = static_cast<jclass>(env->CallObjectMethod(field, r.fieldType));
        const std::string signature = signatureOf(r.nameOf(type));
        env->DeleteLocalRef(type);
        const jfieldID id = env->FromReflectedField(field);
        body.text(name);
        body.text(signature);
        ++recorded;
        if (signature == "Z") {
            body.tag('z');
            body.put(env->GetBooleanField(object, id), 1);
        } else if (signature == "I") {
            body.tag('i');
            body.put(bitsOf(env->GetIntField(object, id)), 4);
        } else if (signature == "J") {
            body.tag('j');
            body.put(bitsOf(env->GetLongField(object, id)), 8);
        } else if (signature == "D") {
            body.tag('d');
            body.put(bitsOf(env->GetDoubleField(object, id)), 8);
        } else {
            jobject value = env->GetObjectField(object, id);
            if (value == nullptr)
                body.tag('N');
            else if (signature == "[D")
                putArray(env, body, static_cast<jdoubleArray>(value), 'D', &JNIEnv::GetDoubleArrayRegion);
            else if (signature == "[I")
                putArray(env, body, static_cast<jintArray>(value), 'I', &JNIEnv::GetIntArrayRegion);
            else if (signature == "[Z")
                putArray(env, body, static_cast<jbooleanArray>(value), 'Z', &JNIEnv::GetBooleanArrayRegion);
            else if (signature == "[B")
                putArray(env, body, static_cast<jbyteArray>(value), 'B', &JNIEnv::GetByteArrayRegion);
            else
                body.tag('O');
            env->DeleteLocalRef(value);
        }
        env->DeleteLocalRef(field);
    }
    out.put(recorded, 4);
    out.data.insert(out.data.end(), body.data.begin(), body.data.end());
}

std::string property(JNIEnv* env, const char* name) {
    jclass system = env->FindClass("java/lang/System");
    jmethodID getProperty = env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    jstring key = env->NewStringUTF(name);
    auto value = static_cast<jstring>(env->CallStaticObjectMethod(system, getProperty, key));
    std::string path;
    if (value != nullptr) {
        const char* chars = env->GetStringUTFChars(value, nullptr);
        path = chars;
        env->ReleaseStringUTFChars(value, chars);
    }
    return path;
}

void fail(JNIEnv* env, const std::string& message) {
    env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), message.c_str());
}

// The call's name: the record file's name without folder and extension.
std::string callName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name.substr(0, name.find('.'));
}

bool save(JNIEnv* env, const std::string& path, const Writer& file) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        fail(env, "cannot write " + path);
        return false;
    }
    const bool written = std::fwrite(file.data.data(), 1, file.data.size(), f) == file.data.size();
    if (std::fclose(f) != 0 || !written) {
        fail(env, "cannot write " + path);
        return false;
    }
    return true;
}

// A model-file call's arguments, each as one tag and its value: 'i' 'd' 'z' an
// int, double or boolean; 'N' null; 'B' 'D' 'I' 'Z' an array of that element
// type (its length, then its elements); 'R' the ModelRead (what it answers to
// keepsTranslator() and wantsLines(), one byte each).
class Arguments {
public:
    explicit Arguments(JNIEnv* env) : env_(env) {}

    Arguments& operator<<(jint v) {
        out_.tag('i');
        out_.put(bitsOf(v), 4);
        ++count_;
        return *this;
    }
    Arguments& operator<<(jdouble v) {
        out_.tag('d');
        out_.put(bitsOf(v), 8);
        ++count_;
        return *this;
    }
    Arguments& operator<<(jboolean v) {
        out_.tag('z');
        out_.put(v, 1);
        ++count_;
        return *this;
    }
    Arguments& operator<<(jbyteArray a) { return array(a, 'B', &JNIEnv::GetByteArrayRegion); }
    Arguments& operator<<(jdoubleArray a) { return array(a, 'D', &JNIEnv::GetDoubleArrayRegion); }
    Arguments& operator<<(jintArray a) { return array(a, 'I', &JNIEnv::GetIntArrayRegion); }
    Arguments& operator<<(jbooleanArray a) { return array(a, 'Z', &JNIEnv::GetBooleanArrayRegion); }
    Arguments& reader(jobject reader) {
        jclass cls = env_->GetObjectClass(reader);
        const jmethodID keeps = env_->GetMethodID(cls, "keepsTranslator", "()Z");
        const jmethodID wants = env_->GetMethodID(cls, "wantsLines", "()Z");
        out_.tag('R');
        out_.put(env_->CallBooleanMethod(reader, keeps), 1);
        out_.put(env_->CallBooleanMethod(reader, wants), 1);
        env_->DeleteLocalRef(cls);
        ++count_;
        return *this;
    }

    // The file: magic, the call's name, the entry's name, the arguments, and
    // the files to show after the call.
    bool save(const std::string& path, const char* entry) {
        if (env_->ExceptionCheck()) return false;
        Writer file;
        file.put(kModelFileMagic, 4);
        file.text(callName(path));
        file.text(entry);
        file.put(count_, 4);
        file.data.insert(file.data.end(), out_.data.begin(), out_.data.end());
        std::vector<std::string> shown;
        std::string list = property(env_, "kestrovan.record.show");
        for (std::size_t start = 0; !list.empty() && start <= list.size();) {
            const std::size_t comma = std::min(list.find(',', start), list.size());
            if (comma > start) shown.push_back(list.substr(start, comma - start));
            start = comma + 1;
        }
        file.put(shown.size(), 4);
        for (const std::string& name : shown) file.text(name);
        return ::save(env_, path, file);
    }

private:
    template <typename Array, typename T>
    Arguments& array(Array a, char tag, void (JNIEnv::*region)(Array, jsize, jsize, T*)) {
        if (a == nullptr)
            out_.tag('N');
        else
            putArray(env_, out_, a, tag, region);
        ++count_;
        return *this;
    }

    JNIEnv* env_;
    Writer out_;
    std::uint32_t count_ = 0;
};

// Records a model-file call and throws, the model files' entries' way of
// ending: the recording program expects "recorded".
template <typename Record>
jobjectArray recordModelFileCall(JNIEnv* env, const char* entry, Record record) {
    const std::string path = property(env, "kestrovan.record.file");
    if (path.empty()) {
        fail(env, "the recorder needs -Dkestrovan.record.file");
        return nullptr;
    }
    env->EnsureLocalCapacity(64);
    Arguments arguments(env);
    record(arguments);
    if (arguments.save(path, entry)) fail(env, "recorded");
    return nullptr;
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_org_kestrovan_Solver_solveNative(JNIEnv* env, jclass, jobject request,
                                                                        jobject result) {
    const std::string path = property(env, "kestrovan.record.file");
    if (path.empty()) return fail(env, "the recorder needs -Dkestrovan.record.file");
    const std::string name = callName(path);

    env->EnsureLocalCapacity(64);
    Reflection reflection(env);
    Writer file;
    file.put(kSolverMagic, 4);
    file.text(name);
    record(reflection, file, request);
    record(reflection, file, result);
    if (env->ExceptionCheck()) return;
    save(env, path, file);
}

extern "C" JNIEXPORT jstring JNICALL Java_org_kestrovan_Solver_glpkVersionNative(JNIEnv* env, jclass) {
    return env->NewStringUTF("recorder");
}

extern "C" JNIEXPORT jobjectArray JNICALL Java_org_kestrovan_formats_GlpkFormats_readNative(
    JNIEnv* env, jclass, jint format, jbyteArray path, jbyteArray dataPath, jbyteArray modelFilesFolder,
    jdouble timeLimit, jobject reader) {
    return recordModelFileCall(env, "readNative", [&](Arguments& a) {
        a << format << path << dataPath << modelFilesFolder << timeLimit;
        a.reader(reader);
    });
}

extern "C" JNIEXPORT jobjectArray JNICALL Java_org_kestrovan_formats_GlpkFormats_writeNative(
    JNIEnv* env, jclass, jint format, jbyteArray path, jdoubleArray colLower, jdoubleArray colUpper, jdoubleArray cost,
    jbooleanArray integer, jint ncols, jdoubleArray rowLower, jdoubleArray rowUpper, jint nrows, jintArray entryRow,
    jintArray entryCol, jdoubleArray entryVal, jint nnz, jbyteArray columnNames, jbyteArray rowNames, jbyteArray name,
    jboolean maximize, jdouble constant) {
    return recordModelFileCall(env, "writeNative", [&](Arguments& a) {
        a << format;
        // The replay writes where the recording says, not into this run's temporary name.
        const std::string replayPath = property(env, "kestrovan.record.path");
        if (replayPath.empty()) {
            a << path;
        } else {
            jbyteArray bytes = env->NewByteArray(static_cast<jsize>(replayPath.size()));
            env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(replayPath.size()),
                                    reinterpret_cast<const jbyte*>(replayPath.data()));
            a << bytes;
            env->DeleteLocalRef(bytes);
        }
        a << colLower << colUpper << cost << integer << ncols << rowLower << rowUpper << nrows << entryRow << entryCol
          << entryVal << nnz << columnNames << rowNames << name << maximize << constant;
    });
}
