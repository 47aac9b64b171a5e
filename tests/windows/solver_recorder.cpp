// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the solver library that solves nothing: loaded into a JVM in
// place of libkestrovan_solver.so (-Dkestrovan.solver.library=...), it writes
// every argument Solver.solve hands the solver entry into the file named by
// the system property kestrovan.record.file, as the JNI test host
// (jni_host.cpp) reads it, and leaves the output arrays as they are (all
// zeros: no fault, so Solver.solve returns). The host then replays the very
// call the Java side makes against each platform's library.
//
// The parameters are those of the generated header org_kestrovan_Solver.h,
// which this file includes: if the Java declaration changes, this file stops
// compiling until the definition below follows it.
#include <jni.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "org_kestrovan_Solver.h"

namespace {

constexpr std::uint32_t kSolverMagic = 0x4B565331;

// Big-endian, as jni_host.cpp's Reader (and Java's DataOutputStream) reads.
class Writer {
public:
    void put(std::uint64_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) data.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
    void tag(char t) { data.push_back(static_cast<unsigned char>(t)); }

    std::vector<unsigned char> data;
};

struct Recorder {
    JNIEnv* env;
    Writer out;
    std::uint32_t count = 0;

    void add(jint value) {
        out.tag('i');
        out.put(static_cast<std::uint32_t>(value), 4);
        ++count;
    }
    void add(jobject object) {
        out.tag(object == nullptr ? 'N' : 'O');
        ++count;
    }
    template <typename Array, typename T>
    void addArray(Array array, char tag) {
        ++count;
        if (array == nullptr) return out.tag('N');
        out.tag(tag);
        const jsize length = env->GetArrayLength(array);
        out.put(static_cast<std::uint32_t>(length), 4);
        std::vector<T> values(static_cast<std::size_t>(length));
        if (length > 0) region(array, length, values.data());
        for (T v : values) {
            std::uint64_t bits = 0;
            static_assert(sizeof v <= sizeof bits);
            std::memcpy(&bits, &v, sizeof v);
            out.put(bits, sizeof v);
        }
    }
    void add(jdoubleArray a) { addArray<jdoubleArray, jdouble>(a, 'D'); }
    void add(jintArray a) { addArray<jintArray, jint>(a, 'I'); }
    void add(jbooleanArray a) { addArray<jbooleanArray, jboolean>(a, 'Z'); }
    void add(jbyteArray a) { addArray<jbyteArray, jbyte>(a, 'B'); }

    void region(jdoubleArray a, jsize n, jdouble* to) { env->GetDoubleArrayRegion(a, 0, n, to); }
    void region(jintArray a, jsize n, jint* to) { env->GetIntArrayRegion(a, 0, n, to); }
    void region(jbooleanArray a, jsize n, jboolean* to) { env->GetBooleanArrayRegion(a, 0, n, to); }
    void region(jbyteArray a, jsize n, jbyte* to) { env->GetByteArrayRegion(a, 0, n, to); }
};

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

extern "C" JNIEXPORT void JNICALL Java_org_kestrovan_Solver_solveNative(
    JNIEnv* env, jclass, jdoubleArray colLower, jdoubleArray colUpper, jdoubleArray cost, jbooleanArray integer,
    jint ncols, jdoubleArray rowLower, jdoubleArray rowUpper, jint nrows, jintArray entryRow, jintArray entryCol,
    jdoubleArray entryVal, jint nnz, jdoubleArray settings, jobject log, jdoubleArray x, jdoubleArray reducedCost,
    jdoubleArray rowActivity, jdoubleArray rowDual, jdoubleArray info, jintArray basis, jdoubleArray ranging,
    jdoubleArray mipStart, jobject incumbents) {
    const std::string path = recordFile(env);
    if (path.empty()) return fail(env, "the recorder needs -Dkestrovan.record.file");
    // The call's name: the file's name without folder and extension.
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));

    Recorder r{env, {}};
    r.add(colLower), r.add(colUpper), r.add(cost), r.add(integer), r.add(ncols), r.add(rowLower), r.add(rowUpper);
    r.add(nrows), r.add(entryRow), r.add(entryCol), r.add(entryVal), r.add(nnz), r.add(settings), r.add(log);
    r.add(x), r.add(reducedCost), r.add(rowActivity), r.add(rowDual), r.add(info), r.add(basis), r.add(ranging);
    r.add(mipStart), r.add(incumbents);

    Writer file;
    file.put(kSolverMagic, 4);
    file.put(name.size(), 2);
    file.data.insert(file.data.end(), name.begin(), name.end());
    file.put(r.count, 4);
    file.data.insert(file.data.end(), r.out.data.begin(), r.out.data.end());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return fail(env, "cannot write " + path);
    const bool written = std::fwrite(file.data.data(), 1, file.data.size(), f) == file.data.size();
    if (std::fclose(f) != 0 || !written) fail(env, "cannot write " + path);
}
