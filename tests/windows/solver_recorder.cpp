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
#include <jni.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "org_kestrovan_Solver.h"

namespace {

constexpr std::uint32_t kSolverMagic = 0x4B565332;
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
    // Class.getName() in JNI's form: "org/kestrovan/SolveRequest", "[D", "int".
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

std::string recordFile(JNIEnv* env) {
    jclass system = env->FindClass("java/lang/System");
    jmethodID getProperty = env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    jstring key = env->NewStringUTF("kestrovan.record.file");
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

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_org_kestrovan_Solver_solveNative(JNIEnv* env, jclass, jobject request,
                                                                        jobject result) {
    const std::string path = recordFile(env);
    if (path.empty()) return fail(env, "the recorder needs -Dkestrovan.record.file");
    // The call's name: the file's name without folder and extension.
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));

    env->EnsureLocalCapacity(64);
    Reflection reflection(env);
    Writer file;
    file.put(kSolverMagic, 4);
    file.text(name);
    record(reflection, file, request);
    record(reflection, file, result);
    if (env->ExceptionCheck()) return;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return fail(env, "cannot write " + path);
    const bool written = std::fwrite(file.data.data(), 1, file.data.size(), f) == file.data.size();
    if (std::fclose(f) != 0 || !written) fail(env, "cannot write " + path);
}

extern "C" JNIEXPORT jstring JNICALL Java_org_kestrovan_Solver_glpkVersionNative(JNIEnv* env, jclass) {
    return env->NewStringUTF("recorder");
}
