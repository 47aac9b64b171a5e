// SPDX-License-Identifier: GPL-3.0-or-later
// Small JNI helpers shared by the library's entry points.
#pragma once

#include <jni.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace kestrovan {

// Raises a Java exception and returns; the caller returns at once. Falls back
// to RuntimeException if the class cannot be found. Allocates nothing of its
// own, so it also serves the out-of-memory path.
inline void throwJava(JNIEnv* env, const char* className, const char* message) noexcept {
    if (env->ExceptionCheck()) return;  // one is pending already
    jclass cls = env->FindClass(className);
    if (cls == nullptr) {
        env->ExceptionClear();
        cls = env->FindClass("java/lang/RuntimeException");
        if (cls == nullptr) return;  // FindClass left its own error pending
    }
    env->ThrowNew(cls, message);
    env->DeleteLocalRef(cls);
}

// For the catch block of an entry point: turns the C++ exception being
// handled into a Java exception, so that none crosses into the JVM. Out of
// memory (or a model too large for the address space) becomes
// OutOfMemoryError, anything else RuntimeException.
inline void throwForCurrentException(JNIEnv* env) noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        throwJava(env, "java/lang/OutOfMemoryError", "kestrovan: out of native memory for the model");
    } catch (const std::length_error&) {
        throwJava(env, "java/lang/OutOfMemoryError", "kestrovan: the model is too large for native memory");
    } catch (const std::exception& e) {
        throwJava(env, "java/lang/RuntimeException", e.what());
    } catch (...) {
        throwJava(env, "java/lang/RuntimeException", "kestrovan: unexpected native failure");
    }
}

inline std::size_t lengthOf(JNIEnv* env, jarray array) {
    return static_cast<std::size_t>(env->GetArrayLength(array));
}

// Copies count ints of a Java int[] into dest. Where jint is int (Linux, 64-bit
// Windows) the region goes straight into dest; where it is another 32-bit type
// (long on 32-bit Windows) it goes through a jint buffer, since writing one
// type through a pointer to the other is not allowed.
template <typename Int>
void copyIntRegion(JNIEnv* env, jintArray array, std::size_t count, Int* dest) {
    static_assert(sizeof(jint) == sizeof(Int), "jint must be 32 bits");
    if constexpr (std::is_same_v<jint, Int>) {
        env->GetIntArrayRegion(array, 0, static_cast<jsize>(count), dest);
    } else {
        constexpr std::size_t kPiece = 4096;
        jint buffer[kPiece];
        for (std::size_t start = 0; start < count; start += kPiece) {
            const std::size_t n = std::min(kPiece, count - start);
            env->GetIntArrayRegion(array, static_cast<jsize>(start), static_cast<jsize>(n), buffer);
            if (env->ExceptionCheck()) return;
            std::copy(buffer, buffer + n, dest + start);
        }
    }
}

// Copies count ints into a Java int[], the other way round from copyIntRegion.
template <typename Int>
void setIntRegion(JNIEnv* env, jintArray array, std::size_t count, const Int* src) {
    static_assert(sizeof(jint) == sizeof(Int), "jint must be 32 bits");
    if constexpr (std::is_same_v<jint, Int>) {
        env->SetIntArrayRegion(array, 0, static_cast<jsize>(count), src);
    } else {
        constexpr std::size_t kPiece = 4096;
        jint buffer[kPiece];
        for (std::size_t start = 0; start < count; start += kPiece) {
            const std::size_t n = std::min(kPiece, count - start);
            std::copy(src + start, src + start + n, buffer);
            env->SetIntArrayRegion(array, static_cast<jsize>(start), static_cast<jsize>(n), buffer);
            if (env->ExceptionCheck()) return;
        }
    }
}

}  // namespace kestrovan
