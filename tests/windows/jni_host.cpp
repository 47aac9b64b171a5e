// SPDX-License-Identifier: GPL-3.0-or-later
// A JNI host without a JVM: loads the kestrovan library (kestrovan.dll with
// LoadLibrary on Windows, libkestrovan.so with dlopen on Linux), finds
// Java_kestrovan_runGLPK by its exported name, and calls it with a JNI
// function table of its own that serves the nine arrays from memory.
//
//   kestrovan-host LIBRARY CALL_FILE...
//
// Each call file holds one call's arrays (written by WriteCalls.java). For each
// call the host writes, on standard output:
//
//   === call NAME
//   <whatever the library wrote>
//   === returned: no exception            (or: exception CLASS: MESSAGE)
//
// The same source is built for Linux and for each Windows target, so the two
// outputs can be compared byte for byte (up to line ends on Windows).
//
// Exceptions are recorded, not thrown: FindClass hands out a handle naming the
// class, ThrowNew keeps the class and message as the pending exception. A
// library that misuses JNI (a call other than the exception and
// local-reference functions while an exception is pending, an array of the
// wrong type, a null array, a class handle the host never gave out) makes the
// host report it on standard error and exit with status 2. A JNI function the
// host does not serve ends it at once with status 3, naming the function's
// slot in the table.
#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using Entry = void(JNICALL*)(JNIEnv*, jclass, jintArray, jdoubleArray, jintArray, jintArray, jdoubleArray,
                             jdoubleArray, jbyteArray, jdoubleArray, jdoubleArray);

// One Java array: its element type ('I', 'D' or 'B', as in a JNI signature)
// and its elements' bytes in the machine's order.
struct FakeArray {
    char kind;
    jsize length;
    std::vector<unsigned char> bytes;
};

struct PendingException {
    std::string className;
    std::string message;
};

// What the fake JVM knows during one call.
struct HostState {
    std::deque<std::string> classes;  // FindClass handles point at these names
    std::optional<PendingException> pending;
    int misuses = 0;
};

HostState state;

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

const std::string* classOf(jclass cls) {
    for (const auto& name : state.classes)
        if (reinterpret_cast<jclass>(const_cast<std::string*>(&name)) == cls) return &name;
    return nullptr;
}

jsize JNICALL getArrayLength(JNIEnv*, jarray array) {
    if (!mayRun("GetArrayLength")) return 0;
    auto* a = reinterpret_cast<FakeArray*>(array);
    if (a == nullptr) {
        misuse("GetArrayLength", "null array (a JVM crashes here)");
        return 0;
    }
    return a->length;
}

// Copies elements [start, start + length) like the JVM: a range outside the
// array copies nothing and leaves ArrayIndexOutOfBoundsException pending.
template <typename Array, typename T, char Kind>
void JNICALL getRegion(JNIEnv*, Array array, jsize start, jsize length, T* buffer) {
    static const char* const name = Kind == 'I'   ? "GetIntArrayRegion"
                                    : Kind == 'D' ? "GetDoubleArrayRegion"
                                                  : "GetByteArrayRegion";
    if (!mayRun(name)) return;
    FakeArray* a = arrayOf(name, array, Kind);
    if (a == nullptr) return;
    if (start < 0 || length < 0 || start > a->length || length > a->length - start) {
        state.pending = PendingException{"java/lang/ArrayIndexOutOfBoundsException",
                                         "Array region " + std::to_string(start) + ".." +
                                             std::to_string(static_cast<long long>(start) + length) +
                                             " out of bounds for length " + std::to_string(a->length)};
        return;
    }
    if (length > 0 && buffer == nullptr) {
        misuse(name, "null buffer");
        return;
    }
    if (length > 0)
        std::memcpy(buffer, a->bytes.data() + static_cast<std::size_t>(start) * sizeof(T),
                    static_cast<std::size_t>(length) * sizeof(T));
}

jboolean JNICALL exceptionCheck(JNIEnv*) { return state.pending ? JNI_TRUE : JNI_FALSE; }

void JNICALL exceptionClear(JNIEnv*) { state.pending.reset(); }

// Every class is found: the JVM running kestrovan has the exception classes
// the library names, its own kestrovan$GlpkException included.
jclass JNICALL findClass(JNIEnv*, const char* name) {
    if (!mayRun("FindClass")) return nullptr;
    if (name == nullptr) {
        misuse("FindClass", "null name");
        return nullptr;
    }
    state.classes.emplace_back(name);
    return reinterpret_cast<jclass>(&state.classes.back());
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

void JNICALL deleteLocalRef(JNIEnv*, jobject ref) {
    if (ref != nullptr && classOf(reinterpret_cast<jclass>(ref)) == nullptr)
        misuse("DeleteLocalRef", "a reference this host did not hand out");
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
    table.ExceptionCheck = exceptionCheck;
    table.ExceptionClear = exceptionClear;
    table.FindClass = findClass;
    table.ThrowNew = throwNew;
    table.DeleteLocalRef = deleteLocalRef;
    return table;
}

// A call file, as WriteCalls.java writes it with a DataOutputStream (all
// numbers big-endian): the int 0x4B564331, the call's name (a 2-byte length
// and the bytes), then the nine arrays in runGLPK's order, each as its
// length (-1 for null) and its elements.
struct Call {
    std::string name;
    std::unique_ptr<FakeArray> arrays[9];
};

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

Call readCall(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open");
    Reader r(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
    if (r.read(4) != 0x4B564331) throw std::runtime_error("not a call file");
    Call call;
    const auto nameLength = static_cast<std::size_t>(r.read(2));
    for (std::size_t i = 0; i < nameLength; ++i) call.name += static_cast<char>(r.read(1));
    static const char kinds[9] = {'I', 'D', 'I', 'I', 'D', 'D', 'B', 'D', 'D'};
    for (int k = 0; k < 9; ++k) {
        const auto length = static_cast<std::int32_t>(r.read(4));
        if (length < 0) continue;
        auto a = std::make_unique<FakeArray>(FakeArray{kinds[k], length, {}});
        for (std::int32_t i = 0; i < length; ++i) {
            if (kinds[k] == 'I') {
                const auto v = static_cast<jint>(static_cast<std::int32_t>(r.read(4)));
                a->bytes.insert(a->bytes.end(), reinterpret_cast<const unsigned char*>(&v),
                                reinterpret_cast<const unsigned char*>(&v) + sizeof v);
            } else if (kinds[k] == 'D') {
                const std::uint64_t bits = r.read(8);
                jdouble v;
                std::memcpy(&v, &bits, sizeof v);
                a->bytes.insert(a->bytes.end(), reinterpret_cast<const unsigned char*>(&v),
                                reinterpret_cast<const unsigned char*>(&v) + sizeof v);
            } else {
                a->bytes.push_back(static_cast<unsigned char>(r.read(1)));
            }
        }
        call.arrays[k] = std::move(a);
    }
    if (!r.atEnd()) throw std::runtime_error("data after the ninth array");
    return call;
}

template <typename T>
T handle(const std::unique_ptr<FakeArray>& a) {
    return reinterpret_cast<T>(a.get());
}

Entry findEntry(const char* library) {
#if defined(_WIN32)
    HMODULE module = LoadLibraryA(library);
    if (module == nullptr) {
        std::fprintf(stderr, "kestrovan-host: LoadLibrary(%s) failed, error %lu\n", library, GetLastError());
        return nullptr;
    }
#if defined(_WIN64)
    const char* const name = "Java_kestrovan_runGLPK";
#else
    // The name a 32-bit JVM looks up first, and the same function by ordinal.
    const char* const name = "_Java_kestrovan_runGLPK@44";
#endif
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (entry == nullptr) {
        std::fprintf(stderr, "kestrovan-host: %s does not export %s\n", library, name);
        return nullptr;
    }
#if !defined(_WIN64)
    auto byOrdinal = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(1))));
    if (byOrdinal != entry) {
        std::fprintf(stderr, "kestrovan-host: ordinal 1 of %s is not %s\n", library, name);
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
    auto entry = reinterpret_cast<Entry>(dlsym(module, "Java_kestrovan_runGLPK"));
    if (entry == nullptr) std::fprintf(stderr, "kestrovan-host: %s\n", dlerror());
    return entry;
#endif
}

void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kestrovan-host LIBRARY CALL_FILE...\n");
        return 1;
    }
    std::vector<Call> calls;
    for (int i = 2; i < argc; ++i) {
        try {
            calls.push_back(readCall(argv[i]));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kestrovan-host: %s: %s\n", argv[i], e.what());
            return 1;
        }
    }
    const Entry entry = findEntry(argv[1]);
    if (entry == nullptr) return 1;

    JNINativeInterface_ table = makeTable();
    JNIEnv env{};
    env.functions = &table;
    auto* const kestrovanClass = reinterpret_cast<jclass>(&state);  // never used by the library
    for (const Call& call : calls) {
        print("=== call " + call.name + "\n");
        const auto& a = call.arrays;
        entry(&env, kestrovanClass, handle<jintArray>(a[0]), handle<jdoubleArray>(a[1]), handle<jintArray>(a[2]),
              handle<jintArray>(a[3]), handle<jdoubleArray>(a[4]), handle<jdoubleArray>(a[5]),
              handle<jbyteArray>(a[6]), handle<jdoubleArray>(a[7]), handle<jdoubleArray>(a[8]));
        print(state.pending ? "\n=== returned: exception " + state.pending->className + ": " + state.pending->message + "\n"
                            : std::string("\n=== returned: no exception\n"));
        state.pending.reset();
        state.classes.clear();
    }
    if (state.misuses != 0) {
        std::fprintf(stderr, "kestrovan-host: %d JNI misuse(s)\n", state.misuses);
        return 2;
    }
    return 0;
}
