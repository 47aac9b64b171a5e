// SPDX-License-Identifier: GPL-3.0-or-later
// Fields of a Java object read and written by name, each field's ID looked up
// at its first use and kept: one line of native code per field, and no lookup
// per call once the library has met the class. A field ID stays valid while
// its class is loaded, and the class cannot be unloaded before this library,
// which is loaded by the same class loader.
#pragma once

#include <jni.h>

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace kestrovan {

// A string literal as a template argument: a field's name or JNI signature.
template <std::size_t N>
struct FieldText {
    char text[N];
    constexpr FieldText(const char (&s)[N]) { std::copy_n(s, N, text); }  // NOLINT: implicit by design
};

// The JNI signature of a field of type T (arrays and the primitive types).
template <typename T>
struct JniSignature;
template <> struct JniSignature<jboolean> { static constexpr FieldText value{"Z"}; };
template <> struct JniSignature<jint> { static constexpr FieldText value{"I"}; };
template <> struct JniSignature<jlong> { static constexpr FieldText value{"J"}; };
template <> struct JniSignature<jdouble> { static constexpr FieldText value{"D"}; };
template <> struct JniSignature<jbooleanArray> { static constexpr FieldText value{"[Z"}; };
template <> struct JniSignature<jintArray> { static constexpr FieldText value{"[I"}; };
template <> struct JniSignature<jdoubleArray> { static constexpr FieldText value{"[D"}; };

// The fields of one object of the Java class that Class (a tag type) stands
// for. After a failed lookup (NoSuchFieldError pending) every further access
// does nothing and returns zero or null, so that no JNI call follows the
// pending exception; failed() tells the caller.
template <typename Class>
class JavaFields {
public:
    JavaFields(JNIEnv* env, jobject object) : env_(env), object_(object) {}
    JavaFields(const JavaFields&) = delete;
    JavaFields& operator=(const JavaFields&) = delete;
    ~JavaFields() {
        if (class_ != nullptr) env_->DeleteLocalRef(class_);
    }

    bool failed() const { return failed_; }

    template <FieldText name>
    bool boolean() {
        const jfieldID id = field<name, JniSignature<jboolean>::value>();
        return id != nullptr && env_->GetBooleanField(object_, id) == JNI_TRUE;
    }
    template <FieldText name>
    jint integer() {
        const jfieldID id = field<name, JniSignature<jint>::value>();
        return id != nullptr ? env_->GetIntField(object_, id) : 0;
    }
    template <FieldText name>
    jdouble number() {
        const jfieldID id = field<name, JniSignature<jdouble>::value>();
        return id != nullptr ? env_->GetDoubleField(object_, id) : 0.0;
    }
    // An array field (the type gives the signature) or an object field of the
    // given signature; null where the field is.
    template <FieldText name, typename Array>
    Array array() {
        const jfieldID id = field<name, JniSignature<Array>::value>();
        return id != nullptr ? static_cast<Array>(env_->GetObjectField(object_, id)) : nullptr;
    }
    template <FieldText name, FieldText signature>
    jobject object() {
        const jfieldID id = field<name, signature>();
        return id != nullptr ? env_->GetObjectField(object_, id) : nullptr;
    }

    template <FieldText name>
    void set(bool value) {
        if (const jfieldID id = field<name, JniSignature<jboolean>::value>())
            env_->SetBooleanField(object_, id, value ? JNI_TRUE : JNI_FALSE);
    }
    template <FieldText name>
    void set(jint value) {
        if (const jfieldID id = field<name, JniSignature<jint>::value>()) env_->SetIntField(object_, id, value);
    }
    template <FieldText name>
    void set(jlong value) {
        if (const jfieldID id = field<name, JniSignature<jlong>::value>()) env_->SetLongField(object_, id, value);
    }
    template <FieldText name>
    void set(jdouble value) {
        if (const jfieldID id = field<name, JniSignature<jdouble>::value>()) env_->SetDoubleField(object_, id, value);
    }

private:
    // One ID per class, field and signature, shared by every thread. Two
    // threads meeting the class at once may both look it up: they find the
    // same ID.
    template <FieldText name, FieldText signature>
    jfieldID field() {
        static std::atomic<jfieldID> cached{nullptr};
        if (failed_) return nullptr;
        jfieldID id = cached.load(std::memory_order_acquire);
        if (id != nullptr) return id;
        if (class_ == nullptr && (class_ = env_->GetObjectClass(object_)) == nullptr) {
            failed_ = true;
            return nullptr;
        }
        id = env_->GetFieldID(class_, name.text, signature.text);
        if (id == nullptr) {
            failed_ = true;
            return nullptr;
        }
        cached.store(id, std::memory_order_release);
        return id;
    }

    JNIEnv* env_;
    jobject object_;
    jclass class_ = nullptr;
    bool failed_ = false;
};

}  // namespace kestrovan
