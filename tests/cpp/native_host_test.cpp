// SPDX-License-Identifier: GPL-3.0-or-later
// A native program that hosts a JVM through JNI_CreateJavaVM and uses class kestrovan when its
// library cannot be found anywhere: the JNI call must leave the full UnsatisfiedLinkError
// pending, the one that lists every place tried, not the JVM's bare "'void
// kestrovan.runGLPK(...)'" that a deferred loading failure would give.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <jni.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The build's jar and the install layout it was generated with, from CMake.
constexpr const char* kJar = KESTROVAN_TEST_JAR;
constexpr const char* kInstalledLibraryDir = KESTROVAN_TEST_INSTALLED_LIBRARY_DIR;
constexpr const char* kSystemLibraryDir = KESTROVAN_TEST_SYSTEM_LIBRARY_DIR;
constexpr const char* kLibraryFile = "libkestrovan.so";

// What a pending Java exception was; the exception is cleared.
struct Thrown {
    std::string className;
    std::string message;
};

std::string toString(JNIEnv* env, jstring text) {
    if (text == nullptr) return "(null)";
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::string copy = chars == nullptr ? "" : chars;
    if (chars != nullptr) env->ReleaseStringUTFChars(text, chars);
    return copy;
}

Thrown takeException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    jclass throwable = env->FindClass("java/lang/Throwable");
    jclass classClass = env->FindClass("java/lang/Class");
    jmethodID getMessage = env->GetMethodID(throwable, "getMessage", "()Ljava/lang/String;");
    jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
    jclass thrownClass = env->GetObjectClass(thrown);
    Thrown result{toString(env, static_cast<jstring>(env->CallObjectMethod(thrownClass, getName))),
                  toString(env, static_cast<jstring>(env->CallObjectMethod(thrown, getMessage)))};
    env->ExceptionClear();
    return result;
}

// Uses class kestrovan the way a native host does: find the class, find runGLPK, call it with
// a small model. Returns the first exception any step leaves pending, or nothing if the call ran.
std::optional<Thrown> callRunGlpk(JNIEnv* env) {
    jclass binding = env->FindClass("kestrovan");
    if (env->ExceptionCheck()) return takeException(env);
    jmethodID runGlpk = env->GetStaticMethodID(binding, "runGLPK", "([I[D[I[I[D[D[B[D[D)V");
    if (env->ExceptionCheck()) return takeException(env);
    jintArray method = env->NewIntArray(1);
    jdoubleArray none = env->NewDoubleArray(0);
    jintArray noIndices = env->NewIntArray(0);
    jbyteArray noTypes = env->NewByteArray(0);
    env->CallStaticVoidMethod(binding, runGlpk, method, none, noIndices, noIndices, none, none, noTypes, none, none);
    if (env->ExceptionCheck()) return takeException(env);
    return std::nullopt;
}

class NativeHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* dir : {kInstalledLibraryDir, kSystemLibraryDir}) {
            if (*dir != '\0' && fs::exists(fs::path(dir) / kLibraryFile)) {
                skipReason_ = std::string("a copy of the library is installed in ") + dir;
                return;
            }
        }
        // A copy of the jar in a folder of its own, so that nothing lies beside it.
        std::string pattern = (fs::temp_directory_path() / "kestrovan-host-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        fs::create_directory(folder_ / "empty");
        fs::copy_file(kJar, folder_ / "kestrovan.jar");

        std::string classPath = "-Djava.class.path=" + (folder_ / "kestrovan.jar").string();
        std::string libraryPath = "-Djava.library.path=" + (folder_ / "empty").string();
        std::vector<JavaVMOption> options{{classPath.data(), nullptr}, {libraryPath.data(), nullptr},
                                          {const_cast<char*>("-Xcheck:jni"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_10;
        args.nOptions = static_cast<jint>(options.size());
        args.options = options.data();
        args.ignoreUnrecognized = JNI_FALSE;
        void* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&jvm_, &env, &args), JNI_OK);
        env_ = static_cast<JNIEnv*>(env);
    }

    static void TearDownTestSuite() {
        // The JVM stays until the process ends: HotSpot cannot create a second one anyway.
        if (!folder_.empty()) {
            std::error_code ignored;
            fs::remove_all(folder_, ignored);
        }
    }

    void SetUp() override {
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
        ASSERT_NE(env_, nullptr);
        ASSERT_EQ(env_->PushLocalFrame(32), 0);
    }

    void TearDown() override {
        if (env_ != nullptr && skipReason_.empty()) env_->PopLocalFrame(nullptr);
    }

    static inline JavaVM* jvm_ = nullptr;
    static inline JNIEnv* env_ = nullptr;
    static inline fs::path folder_;
    static inline std::string skipReason_;
};

TEST_F(NativeHost, MissingLibraryRaisesTheFullErrorAndTheJvmGoesOn) {
    std::optional<Thrown> first = callRunGlpk(env_);
    ASSERT_TRUE(first.has_value()) << "runGLPK ran without its library";
    EXPECT_EQ(first->className, "java.lang.UnsatisfiedLinkError") << first->message;
    EXPECT_THAT(first->message, StartsWith("kestrovan: cannot load the native library; tried libkestrovan.so on "
                                           "java.library.path (" + (folder_ / "empty").string() + ")"));
    std::vector<fs::path> places{folder_ / kLibraryFile, fs::path(kInstalledLibraryDir) / kLibraryFile};
    if (*kSystemLibraryDir != '\0') places.push_back(fs::path(kSystemLibraryDir) / kLibraryFile);
    for (const fs::path& place : places) EXPECT_THAT(first->message, HasSubstr(place.string() + ": no such file"));
    EXPECT_THAT(first->message, HasSubstr("Set -Dkestrovan.library=/absolute/path/to/libkestrovan.so or "
                                          "-Djava.library.path=DIR."));

    // The class stays unusable, with a Java error rather than a crash, and the JVM keeps working.
    std::optional<Thrown> second = callRunGlpk(env_);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->className, "java.lang.NoClassDefFoundError") << second->message;
    EXPECT_THAT(second->message, HasSubstr("kestrovan"));
    jstring text = env_->NewStringUTF("still working");
    EXPECT_EQ(toString(env_, text), "still working");
}

}  // namespace
