// A host built in MSVC mode, as Microsoft's compiler builds one, against
// ReadQUIBUtil.lib: it calls every exported entry and relies on each point of
// the C++ ABI that such hosts rely on. C++ without the standard library, so
// its checks are a macro of its own that names what failed.
//
// Usage: readquib_msvc_host_test EXAMPLES_FOLDER EXPORT_LIST STDOUT_FILE
//   STDOUT_FILE  where standard output goes for the run, to be read back
#include <io.h>
#include <malloc.h>
#include <process.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ReadQUIBUtil.h"
#include "support/SectionValues.h"

// What the runtime's <typeinfo> declares: type_info with Microsoft's layout,
// compared by the language-support runtime.
struct __std_type_info_data {
    const char* undecoratedName;
    const char decoratedName[1];
};
extern "C" int __cdecl __std_type_info_compare(const __std_type_info_data*, const __std_type_info_data*);

class type_info {
public:
    virtual ~type_info();
    bool operator==(const type_info& other) const { return __std_type_info_compare(&data_, &other.data_) == 0; }
    bool operator!=(const type_info& other) const { return !(*this == other); }
    const char* raw_name() const { return data_.decoratedName; }

private:
    mutable __std_type_info_data data_;
};

// Where the compiler looks for it.
namespace std {
using ::type_info;
}

// Placement new, which the runtime's <new> declares.
inline void* operator new(size_t, void* where) noexcept
{
    return where;
}

// The few kernel32 entries the test needs, declared with plain types.
extern "C" {
__declspec(dllimport) void* __stdcall GetModuleHandleA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) unsigned long __stdcall WaitForSingleObject(void* handle, unsigned long milliseconds);
__declspec(dllimport) int __stdcall CloseHandle(void* handle);
__declspec(dllimport) int __stdcall VirtualProtect(void* address, size_t size, unsigned long protection,
                                                   unsigned long* previous);
}

namespace {

// Counted atomically: the two-thread test checks on both threads.
int checks = 0;
int failures = 0;

void Check(bool passed, const char* what, const char* file, int line)
{
    __atomic_fetch_add(&checks, 1, __ATOMIC_RELAXED);
    if (!passed) {
        __atomic_fetch_add(&failures, 1, __ATOMIC_RELAXED);
        fprintf(stderr, "FAILED %s:%d: %s\n", file, line, what);
    }
}

#define CHECK(condition) Check((condition), #condition, __FILE__, __LINE__)

char examples[1024];

// A path under the examples folder, in a buffer of the caller's.
char* Example(char (&path)[1200], const char* name)
{
    snprintf(path, sizeof path, "%s/%s", examples, name);
    return path;
}

// Every getter of a section object, in the catalogue's order, written as
// text: two objects that hand out the same values give the same text. Each
// getter must return true, except a letter getter for a code without a
// letter, write exactly the catalogue's unit text and touch no byte after
// it.
struct Snapshot {
    char text[4096];
    size_t length = 0;

    void Add(const char* format, const char* name, double value, const char* unit)
    {
        length += static_cast<size_t>(snprintf(text + length, sizeof text - length, format, name, value, unit));
    }
};

constexpr char kUntouched = '\x5A';

// Checks each getter and adds its value to the snapshot.
struct TakeValue {
    Snapshot& snapshot;

    template <typename Section>
    void Integer(Section& object, bool (Section::*getter)(int&), const char* name)
    {
        int value = -7;
        CHECK((object.*getter)(value));
        snapshot.Add("%s=%.17g%s\n", name, value, "");
    }

    template <typename Section>
    void Real(Section& object, bool (Section::*getter)(double&, char*), const char* name, const char* unit)
    {
        double value = -7.0;
        char written[8];
        memset(written, kUntouched, sizeof written);
        CHECK((object.*getter)(value, written));
        const size_t unitLength = strlen(unit);
        CHECK(memcmp(written, unit, unitLength + 1) == 0);
        CHECK(written[unitLength + 1] == kUntouched);
        snapshot.Add("%s=%.17g %s\n", name, value, written);
    }

    template <typename Section>
    void Letters(Section& object, bool (Section::*getter)(char*), const char* name)
    {
        char written[8];
        memset(written, kUntouched, sizeof written);
        const bool known = (object.*getter)(written);
        CHECK(memchr(written, '\0', 4) != nullptr);
        snapshot.Add("%s=%.0f %s\n", name, known ? 1.0 : 0.0, written);
    }
};

template <typename Section>
void Take(Section& object, Snapshot& snapshot)
{
    TakeValue take{snapshot};
    readquib_test::ForEachValueOf(object, take);
}

Snapshot Of(CQUIBNOLDINTOUTObj& result)
{
    Snapshot snapshot;
    Take(result.diag, snapshot);
    Take(result.geox, snapshot);
    return snapshot;
}

Snapshot Of(CQUIBPIRKINTOUTObj& result)
{
    Snapshot snapshot;
    Take(result.cont, snapshot);
    Take(result.geox, snapshot);
    Take(result.altd, snapshot);
    return snapshot;
}

bool Same(const Snapshot& a, const Snapshot& b)
{
    return a.length == b.length && memcmp(a.text, b.text, a.length) == 0;
}

// Standard output goes to a file for the whole test, so that the messages the
// DLL prints through the UCRT's stdout can be read back, in order with the
// host's own.
FILE* printed = nullptr;

void CaptureStandardOutput(const char* path)
{
    fflush(stdout);
    FILE* file = fopen(path, "wb");
    CHECK(file != nullptr && _dup2(_fileno(file), 1) == 0);
    fclose(file);
    printed = fopen(path, "rb");
    CHECK(printed != nullptr);
}

// Everything printed since the previous call.
const char* Printed()
{
    static char text[8192];
    fflush(stdout);
    fseek(printed, ftell(printed), SEEK_SET);
    const size_t got = fread(text, 1, sizeof text - 1, printed);
    text[got] = '\0';
    return text;
}

void ModuleStub()
{
    CHECK(fnReadQUIBUtil(nullptr) == 42);
    char text[] = "any text";
    CHECK(fnReadQUIBUtil(text) == 42);
    CHECK(nReadQUIBUtil == 0);
    nReadQUIBUtil = 17;
    CHECK(nReadQUIBUtil == 17);
    nReadQUIBUtil = 0;

    CReadQUIBUtil stub;
    CReadQUIBUtil other;
    CHECK(&(stub = other) == &stub);
    CHECK(&(stub = static_cast<CReadQUIBUtil&&>(other)) == &stub);
}

// Objects on the host's stack and from its new, copies and assignments: all
// hand out the same values; a copy outlives its source.
void ObjectsAndCopies()
{
    char path[1200];
    CQUIBNOLDINTOUTObj onStack(Example(path, "shell-and-tube.intout"));
    const Snapshot nold = Of(onStack);
    double length = 0.0;
    char unit[4];
    CHECK(onStack.geox.Get_geox_Tube_length(length, unit) && length == 6.096 && strcmp(unit, "M") == 0);
    char tema[4];
    CHECK(onStack.geox.Get_geox_Shell_type_TEMA(tema) && strcmp(tema, "AES") == 0);
    int warnings = 0;
    CHECK(onStack.diag.Get_diag_numofwarnings(warnings) && warnings == 2);

    CQUIBNOLDINTOUTObj* fromNew = new CQUIBNOLDINTOUTObj(Example(path, "shell-and-tube.intout"));
    CHECK(Same(Of(*fromNew), nold));
    CQUIBNOLDINTOUTObj copy(*fromNew);
    delete fromNew;
    CHECK(Same(Of(copy), nold));

    CQUIBPIRKINTOUTObj pirk(Example(path, "plate-fin.intout"));
    const Snapshot plateFin = Of(pirk);
    double volume = 0.0;
    CHECK(pirk.geox.Get_geox_ExchVolume(volume, unit) && volume == 20.916000000000004 && strcmp(unit, "M3") == 0);
    double weight = 0.0;
    CHECK(pirk.altd.Get_altd_ExchWt_oper(weight, unit) && weight == 14230.75 && strcmp(unit, "kg") == 0);
    CQUIBPIRKINTOUTObj pirkCopy(pirk);
    CHECK(Same(Of(pirkCopy), plateFin));
    // The public top-level load reads afresh into the same members.
    CHECK(pirkCopy.LoadQUIBPIRKData(Example(path, "plate-fin.intout")));
    CHECK(Same(Of(pirkCopy), plateFin));

    // Assignment changes every field of the target and nothing of the source:
    // a plate-fin object assigned from one that read a shell-and-tube file
    // (so found none of its sections) and back.
    CQUIBPIRKINTOUTObj empty(Example(path, "shell-and-tube.intout"));
    const Snapshot nothing = Of(empty);
    CHECK(!Same(nothing, plateFin));
    CHECK(&(pirkCopy = empty) == &pirkCopy);
    CHECK(Same(Of(pirkCopy), nothing));
    CHECK(Same(Of(empty), nothing));
    CHECK(&(pirkCopy.geox = pirk.geox) == &pirkCopy.geox);
    CHECK(&(pirkCopy.cont = pirk.cont) == &pirkCopy.cont);
    CHECK(&(pirkCopy.altd = pirk.altd) == &pirkCopy.altd);
    CHECK(Same(Of(pirkCopy), plateFin));
    CQUIBNOLDINTOUTObj nothingNold(Example(path, "plate-fin.intout"));
    CHECK(&(nothingNold = copy) == &nothingNold);
    CHECK(Same(Of(nothingNold), nold));
    CHECK(&(nothingNold.diag = CQUIBNOLDINTOUTObj_DIAG(copy.diag)) == &nothingNold.diag);
    CHECK(&(nothingNold.geox = CQUIBNOLDINTOUTObj_GEOX(copy.geox)) == &nothingNold.geox);
    CHECK(Same(Of(nothingNold), nold));

    // The base on its own: constructed, copied, assigned, destroyed by the host.
    CQUIBINTOUTObj base;
    CQUIBINTOUTObj baseCopy(base);
    CHECK(&(baseCopy = base) == &baseCopy);

    // Default-constructed section objects: every numeric getter answers.
    CQUIBNOLDINTOUTObj_DIAG diag;
    CQUIBNOLDINTOUTObj_GEOX geox;
    CQUIBPIRKINTOUTObj_CONT cont;
    CQUIBPIRKINTOUTObj_GEOX plateFinGeox;
    CQUIBPIRKINTOUTObj_ALTD altd;
    Snapshot fresh;
    Take(diag, fresh);
    Take(geox, fresh);
    Take(cont, fresh);
    Take(plateFinGeox, fresh);
    Take(altd, fresh);
    CQUIBPIRKINTOUTObj_CONT contCopy(cont);
    CQUIBPIRKINTOUTObj_GEOX geoxCopy(plateFinGeox);
    CQUIBPIRKINTOUTObj_ALTD altdCopy(altd);
    CHECK(&(altdCopy = pirk.altd) == &altdCopy);
    CHECK(altdCopy.Get_altd_ExchWt_oper(weight, unit) && weight == 14230.75);
}

// Deleting through the base: the DLL's scalar deleting destructor frees the
// block with the UCRT heap that the host's new took it from.
void DeleteThroughTheBase()
{
    char path[1200];
    for (int i = 0; i < 1000; ++i) {
        CQUIBINTOUTObj* objects[] = {
            new CQUIBNOLDINTOUTObj_DIAG, new CQUIBNOLDINTOUTObj_GEOX, new CQUIBPIRKINTOUTObj_CONT,
            new CQUIBPIRKINTOUTObj_GEOX, new CQUIBPIRKINTOUTObj_ALTD, new CQUIBINTOUTObj,
        };
        for (CQUIBINTOUTObj* object : objects) {
            delete object;
        }
    }
    CQUIBINTOUTObj* nold = new CQUIBNOLDINTOUTObj(Example(path, "shell-and-tube.intout"));
    CQUIBINTOUTObj* pirk = new CQUIBPIRKINTOUTObj(Example(path, "plate-fin.intout"));
    // Blocks of the UCRT heap, as the DLL's delete will take them.
    CHECK(_msize(nold) >= sizeof(CQUIBNOLDINTOUTObj));
    CHECK(_msize(pirk) >= sizeof(CQUIBPIRKINTOUTObj));
    delete nold;
    delete pirk;
    CHECK(_heapchk() == _HEAPOK);
}

// Slot 0 of an exported class's vftable is its vector deleting destructor,
// which the host calls exactly as Microsoft's compiler generates the calls:
// `delete[] p` on memory from `new T[n]` (operator new[] of 8 + n * size
// bytes, the count in the first 8, each element built by the imported
// constructor) passes 3, `delete p` 1, `::delete p` 5, and a destructor
// call that frees nothing 0.
//
// To see what the DLL frees, the host puts itself into the DLL's import of
// ucrtbase.dll's free; to count the destructor calls, each element gets a
// copy of its vftable whose slot 0 notes the call and passes it on to the
// DLL's.
using DeletingDestructor = void*(__cdecl*)(void* self, unsigned int flags);

struct DestructorCall {
    void* self;
    unsigned int flags;
};
DestructorCall destructorCalls[16];
int destructorCallCount = 0;
DeletingDestructor dllSlot0 = nullptr;

void* __cdecl NoteDestructorCall(void* self, unsigned int flags)
{
    if (destructorCallCount < 16) {
        destructorCalls[destructorCallCount] = {self, flags};
    }
    ++destructorCallCount;
    return dllSlot0(self, flags);
}

void* freedByTheDll[16];
int freesByTheDll = 0;
void(__cdecl* ucrtFree)(void*) = nullptr;

void __cdecl NoteFree(void* memory)
{
    if (freesByTheDll < 16) {
        freedByTheDll[freesByTheDll] = memory;
    }
    ++freesByTheDll;
    ucrtFree(memory);
}

// The address in a module's import address table where the loader put
// DLL!name, found through the module's import directory.
void** ImportSlot(void* module, const char* dll, const char* name)
{
    const unsigned char* base = static_cast<const unsigned char*>(module);
    uint32_t peOffset;
    memcpy(&peOffset, base + 0x3C, 4);
    // The PE32+ optional header follows the signature and the file header;
    // its data directory 1 is the import directory.
    const unsigned char* optional = base + peOffset + 4 + 20;
    uint32_t imports;
    memcpy(&imports, optional + 112 + 8, 4);
    for (const unsigned char* descriptor = base + imports;; descriptor += 20) {
        uint32_t names, dllName, addresses;
        memcpy(&names, descriptor, 4);
        memcpy(&dllName, descriptor + 12, 4);
        memcpy(&addresses, descriptor + 16, 4);
        if (dllName == 0) {
            return nullptr;
        }
        if (_stricmp(reinterpret_cast<const char*>(base + dllName), dll) != 0) {
            continue;
        }
        for (size_t i = 0;; ++i) {
            uint64_t entry;
            memcpy(&entry, base + names + 8 * i, 8);
            if (entry == 0) {
                return nullptr;
            }
            const bool byOrdinal = (entry >> 63) != 0;
            if (!byOrdinal && strcmp(reinterpret_cast<const char*>(base + entry + 2), name) == 0) {
                return reinterpret_cast<void**>(const_cast<unsigned char*>(base) + addresses + 8 * i);
            }
        }
    }
}

void SetImport(void** slot, void* function)
{
    constexpr unsigned long kReadWrite = 0x04;
    unsigned long previous = 0;
    CHECK(VirtualProtect(slot, sizeof *slot, kReadWrite, &previous) != 0);
    *slot = function;
    VirtualProtect(slot, sizeof *slot, previous, &previous);
}

// One class: an array of three built as `new T[3]` builds it, deleted as
// `delete[]` deletes it; and single objects deleted with flags 1, 5 and 0.
template <typename T, typename Make>
void DeleteAsMicrosoftsCompilerDoes(const char* vftableName, Make make)
{
    void* module = GetModuleHandleA("ReadQUIBUtil.dll");
    const void* const* vftable = static_cast<const void* const*>(GetProcAddress(module, vftableName));
    CHECK(vftable != nullptr);
    dllSlot0 = reinterpret_cast<DeletingDestructor>(const_cast<void*>(vftable[0]));
    // The copy keeps the complete object locator before slot 0.
    const void* counting[2] = {vftable[-1], reinterpret_cast<const void*>(&NoteDestructorCall)};

    constexpr size_t kCount = 3;
    unsigned char* block = static_cast<unsigned char*>(operator new[](sizeof(size_t) + kCount * sizeof(T)));
    *reinterpret_cast<size_t*>(block) = kCount;
    T* elements = reinterpret_cast<T*>(block + sizeof(size_t));
    for (size_t i = 0; i < kCount; ++i) {
        make(&elements[i]);
        CHECK(*reinterpret_cast<const void* const**>(&elements[i]) == vftable);
        *reinterpret_cast<const void* const**>(&elements[i]) = &counting[1];
    }
    destructorCallCount = 0;
    freesByTheDll = 0;
    DeletingDestructor slot0 = reinterpret_cast<DeletingDestructor>(
        const_cast<void*>((*reinterpret_cast<const void* const**>(elements))[0]));
    void* returned = slot0(elements, 3);
    CHECK(returned == block);
    // The host's call, then one call per element from the last to the first.
    CHECK(destructorCallCount == 1 + static_cast<int>(kCount));
    CHECK(destructorCalls[0].self == elements && destructorCalls[0].flags == 3);
    for (size_t i = 0; i < kCount; ++i) {
        CHECK(destructorCalls[1 + i].self == &elements[kCount - 1 - i] && destructorCalls[1 + i].flags == 0);
    }
    CHECK(freesByTheDll == 1 && freedByTheDll[0] == block);
    CHECK(_heapchk() == _HEAPOK);

    // An array destroyed without being freed (flags 2), then freed by the host.
    block = static_cast<unsigned char*>(operator new[](sizeof(size_t) + kCount * sizeof(T)));
    *reinterpret_cast<size_t*>(block) = kCount;
    elements = reinterpret_cast<T*>(block + sizeof(size_t));
    for (size_t i = 0; i < kCount; ++i) {
        make(&elements[i]);
    }
    freesByTheDll = 0;
    CHECK(dllSlot0(elements, 2) == block);
    CHECK(freesByTheDll == 0);
    operator delete[](block);

    // Single objects: `delete p` (1) and `::delete p` (5) free the object's
    // own address; 0 destroys it and frees nothing.
    const unsigned int scalarFlags[] = {1, 5};
    for (unsigned int flags : scalarFlags) {
        T* object = static_cast<T*>(operator new(sizeof(T)));
        make(object);
        freesByTheDll = 0;
        CHECK(dllSlot0(object, flags) == object);
        CHECK(freesByTheDll == 1 && freedByTheDll[0] == object);
    }
    alignas(16) unsigned char storage[sizeof(T)];
    T* onTheStack = reinterpret_cast<T*>(storage);
    make(onTheStack);
    freesByTheDll = 0;
    CHECK(dllSlot0(onTheStack, 0) == onTheStack);
    CHECK(freesByTheDll == 0);
    CHECK(_heapchk() == _HEAPOK);
}

void DeleteArraysAsMicrosoftsCompilerDoes()
{
    void* module = GetModuleHandleA("ReadQUIBUtil.dll");
    void** freeSlot = ImportSlot(module, "ucrtbase.dll", "free");
    CHECK(freeSlot != nullptr);
    if (freeSlot == nullptr) {
        return;
    }
    ucrtFree = reinterpret_cast<void(__cdecl*)(void*)>(*freeSlot);
    SetImport(freeSlot, reinterpret_cast<void*>(&NoteFree));

    // The top-level objects are copies of one loaded object each, built by
    // the imported copy constructor.
    char path[1200];
    CQUIBNOLDINTOUTObj nold(Example(path, "shell-and-tube.intout"));
    CQUIBPIRKINTOUTObj pirk(Example(path, "plate-fin.intout"));
    DeleteAsMicrosoftsCompilerDoes<CQUIBINTOUTObj>("??_7CQUIBINTOUTObj@@6B@",
                                                   [](void* at) { new (at) CQUIBINTOUTObj; });
    DeleteAsMicrosoftsCompilerDoes<CQUIBNOLDINTOUTObj_DIAG>("??_7CQUIBNOLDINTOUTObj_DIAG@@6B@",
                                                            [](void* at) { new (at) CQUIBNOLDINTOUTObj_DIAG; });
    DeleteAsMicrosoftsCompilerDoes<CQUIBNOLDINTOUTObj_GEOX>("??_7CQUIBNOLDINTOUTObj_GEOX@@6B@",
                                                            [](void* at) { new (at) CQUIBNOLDINTOUTObj_GEOX; });
    DeleteAsMicrosoftsCompilerDoes<CQUIBNOLDINTOUTObj>("??_7CQUIBNOLDINTOUTObj@@6B@",
                                                       [&](void* at) { new (at) CQUIBNOLDINTOUTObj(nold); });
    DeleteAsMicrosoftsCompilerDoes<CQUIBPIRKINTOUTObj_CONT>("??_7CQUIBPIRKINTOUTObj_CONT@@6B@",
                                                            [](void* at) { new (at) CQUIBPIRKINTOUTObj_CONT; });
    DeleteAsMicrosoftsCompilerDoes<CQUIBPIRKINTOUTObj_GEOX>("??_7CQUIBPIRKINTOUTObj_GEOX@@6B@",
                                                            [](void* at) { new (at) CQUIBPIRKINTOUTObj_GEOX; });
    DeleteAsMicrosoftsCompilerDoes<CQUIBPIRKINTOUTObj_ALTD>("??_7CQUIBPIRKINTOUTObj_ALTD@@6B@",
                                                            [](void* at) { new (at) CQUIBPIRKINTOUTObj_ALTD; });
    DeleteAsMicrosoftsCompilerDoes<CQUIBPIRKINTOUTObj>("??_7CQUIBPIRKINTOUTObj@@6B@",
                                                       [&](void* at) { new (at) CQUIBPIRKINTOUTObj(pirk); });

    SetImport(freeSlot, reinterpret_cast<void*>(ucrtFree));
}

// The layout is the DLL's whatever packing the host builds with (its zp4
// flavour is built with 4-byte packing): the sizes of 8-byte packing, and a
// load through the DLL writes nothing past the object as the host sees it.
static_assert(sizeof(CQUIBNOLDINTOUTObj_GEOX) == 104, "the NOLD GEOX layout is not the DLL's");
static_assert(sizeof(CQUIBNOLDINTOUTObj) == 128, "the NOLD layout is not the DLL's");
static_assert(sizeof(CQUIBPIRKINTOUTObj_GEOX) == 176, "the PIRK GEOX layout is not the DLL's");
static_assert(sizeof(CQUIBPIRKINTOUTObj_ALTD) == 40, "the ALTD layout is not the DLL's");
static_assert(sizeof(CQUIBPIRKINTOUTObj) == 248, "the PIRK layout is not the DLL's");

template <typename Result>
void LoadedInPlace(const char* name)
{
    constexpr unsigned char kGuard = 0xA5;
    alignas(16) unsigned char storage[sizeof(Result) + 64];
    memset(storage, kGuard, sizeof storage);
    char path[1200];
    Result* object = new (storage) Result(Example(path, name));
    CHECK(reinterpret_cast<void*>(object) == storage);
    bool untouched = true;
    for (size_t i = sizeof(Result); i < sizeof storage; ++i) {
        untouched = untouched && storage[i] == kGuard;
    }
    CHECK(untouched);
    Result copy(*object);
    CHECK(&(*object = copy) == object);
    for (size_t i = sizeof(Result); i < sizeof storage; ++i) {
        untouched = untouched && storage[i] == kGuard;
    }
    CHECK(untouched);
    object->~Result();
}

void LayoutAsTheDll()
{
    LoadedInPlace<CQUIBNOLDINTOUTObj>("shell-and-tube.intout");
    LoadedInPlace<CQUIBPIRKINTOUTObj>("plate-fin.intout");
}

// Run-time type information across the boundary: the objects' vftables and
// type descriptors are the DLL's, the types named here the host's.
void TypesAcrossTheBoundary()
{
    char path[1200];
    CQUIBNOLDINTOUTObj nold(Example(path, "shell-and-tube.intout"));
    CQUIBPIRKINTOUTObj pirk(Example(path, "plate-fin.intout"));
    CQUIBINTOUTObj* sections[] = {&nold.diag, &nold.geox, &pirk.cont, &pirk.geox, &pirk.altd, &nold, &pirk};

    CHECK(dynamic_cast<CQUIBNOLDINTOUTObj_GEOX*>(sections[1]) == &nold.geox);
    CHECK(dynamic_cast<CQUIBPIRKINTOUTObj_GEOX*>(sections[1]) == nullptr);
    CHECK(dynamic_cast<CQUIBPIRKINTOUTObj_ALTD*>(sections[4]) == &pirk.altd);
    CHECK(dynamic_cast<CQUIBNOLDINTOUTObj*>(sections[5]) == &nold);
    CHECK(dynamic_cast<CQUIBNOLDINTOUTObj*>(sections[6]) == nullptr);
    CHECK(dynamic_cast<CQUIBPIRKINTOUTObj*>(sections[6]) == &pirk);
    CHECK(dynamic_cast<CQUIBINTOUTObj*>(sections[0]) == sections[0]);

    CHECK(typeid(*sections[0]) == typeid(CQUIBNOLDINTOUTObj_DIAG));
    CHECK(typeid(*sections[1]) == typeid(CQUIBNOLDINTOUTObj_GEOX));
    CHECK(typeid(*sections[2]) == typeid(CQUIBPIRKINTOUTObj_CONT));
    CHECK(typeid(*sections[3]) == typeid(CQUIBPIRKINTOUTObj_GEOX));
    CHECK(typeid(*sections[4]) == typeid(CQUIBPIRKINTOUTObj_ALTD));
    CHECK(typeid(*sections[5]) == typeid(CQUIBNOLDINTOUTObj));
    CHECK(typeid(*sections[6]) == typeid(CQUIBPIRKINTOUTObj));
    CHECK(typeid(*sections[1]) != typeid(CQUIBPIRKINTOUTObj_GEOX));
    CHECK(strcmp(typeid(*sections[3]).raw_name(), ".?AVCQUIBPIRKINTOUTObj_GEOX@@") == 0);

    // Each object's first word is the vftable its class exports, and the
    // copies the host makes keep their class.
    void* module = GetModuleHandleA("ReadQUIBUtil.dll");
    CHECK(module != nullptr);
    struct {
        CQUIBINTOUTObj* object;
        const char* vftable;
    } const classes[] = {
        {sections[0], "??_7CQUIBNOLDINTOUTObj_DIAG@@6B@"}, {sections[1], "??_7CQUIBNOLDINTOUTObj_GEOX@@6B@"},
        {sections[2], "??_7CQUIBPIRKINTOUTObj_CONT@@6B@"}, {sections[3], "??_7CQUIBPIRKINTOUTObj_GEOX@@6B@"},
        {sections[4], "??_7CQUIBPIRKINTOUTObj_ALTD@@6B@"}, {sections[5], "??_7CQUIBNOLDINTOUTObj@@6B@"},
        {sections[6], "??_7CQUIBPIRKINTOUTObj@@6B@"},
    };
    for (const auto& c : classes) {
        void* vftable = GetProcAddress(module, c.vftable);
        CHECK(vftable != nullptr && *reinterpret_cast<void**>(c.object) == vftable);
    }
    CQUIBINTOUTObj base;
    CHECK(*reinterpret_cast<void**>(&base) == GetProcAddress(module, "??_7CQUIBINTOUTObj@@6B@"));
    CHECK(typeid(base) == typeid(CQUIBINTOUTObj));
    CQUIBNOLDINTOUTObj_GEOX geoxCopy(nold.geox);
    CHECK(typeid(*static_cast<CQUIBINTOUTObj*>(&geoxCopy)) == typeid(CQUIBNOLDINTOUTObj_GEOX));
}

// Reads the next line as the host's own stream delivers it.
const char* NextLine(FILE* stream)
{
    static char line[256];
    return fgets(line, sizeof line, stream) != nullptr ? line : "";
}

// A stream that the host opened with its UCRT, handed to the section loads:
// each goes on exactly where the one before stopped, and the host reads on
// right after the end-marker line. The example files end their lines with
// CR LF, which the text-mode stream delivers as LF.
void HostStreams()
{
    char path[1200];
    FILE* stream = fopen(Example(path, "shell-and-tube.intout"), "r");
    CHECK(stream != nullptr);
    CQUIBNOLDINTOUTObj_DIAG diag;
    CQUIBNOLDINTOUTObj_GEOX geox;
    CHECK(diag.LoadQUIBNOLDData(stream));
    CHECK(strcmp(NextLine(stream), " %%PROP\n") == 0);
    CHECK(geox.LoadQUIBNOLDData(stream));
    CHECK(strcmp(NextLine(stream), " %%THRM\n") == 0);
    CQUIBNOLDINTOUTObj_DIAG past;
    CHECK(!past.LoadQUIBNOLDData(stream));
    fclose(stream);
    CQUIBNOLDINTOUTObj whole(path);
    Snapshot pieces;
    Take(diag, pieces);
    Take(geox, pieces);
    CHECK(Same(pieces, Of(whole)));

    // The plate-fin designs one after another on one stream: design 2, then
    // 4 (skipping 3), then 1 is not found before the end.
    stream = fopen(Example(path, "plate-fin.intout"), "r");
    CHECK(stream != nullptr);
    CQUIBPIRKINTOUTObj_CONT cont;
    CQUIBPIRKINTOUTObj_GEOX plateFinGeox;
    CQUIBPIRKINTOUTObj_ALTD altd;
    CHECK(cont.LoadQUIBPIRKData(stream));
    CHECK(strcmp(NextLine(stream), " %%STRM\n") == 0);
    CHECK(plateFinGeox.LoadQUIBPIRKData(stream));
    CHECK(strcmp(NextLine(stream), " %%LAYR\n") == 0);
    int design = 0;
    CHECK(altd.LoadQUIBPIRKData(stream, 2) && altd.Get_altd_designnum(design) && design == 2);
    CHECK(altd.LoadQUIBPIRKData(stream, 4) && altd.Get_altd_designnum(design) && design == 4);
    CHECK(strcmp(NextLine(stream), " %%PERF\n") == 0);
    CHECK(!altd.LoadQUIBPIRKData(stream, 1));
    fclose(stream);
}

// The DLL prints on the UCRT's stdout, the host's own stream: its messages
// come in order with the host's output.
void MessagesInOrder()
{
    char path[1200];
    Printed();
    printf("<host before>");
    CQUIBNOLDINTOUTObj nold(Example(path, "shell-and-tube.intout"));
    printf("<host between>");
    char missing[] = "no/such/file.intout";
    CQUIBPIRKINTOUTObj pirk(missing);
    printf("<host after>");
    const char* expected =
        "<host before>"
        " %%DIAGNOSTICS section found  %%END DIAGNOSTICS section found.  Stop loading of data into array"
        " %%GEOM section found  %%END GEOM section found.  Stop loading of data into array"
        "<host between>"
        "Unable to open input file : no/such/file.intout"
        "<host after>";
    const char* got = Printed();
    CHECK(strcmp(got, expected) == 0);
    if (strcmp(got, expected) != 0) {
        fprintf(stderr, "printed: [%s]\nwanted:  [%s]\n", got, expected);
    }
}

// The private members, which the class exports all the same, called by
// their decorated names as the loader resolves them.
void PrivateMembers()
{
    char path[1200];
    void* module = GetModuleHandleA("ReadQUIBUtil.dll");
    using NoldLoad = bool (*)(CQUIBNOLDINTOUTObj*, char*);
    using Calculate = bool (*)(CQUIBPIRKINTOUTObj_GEOX*);
    const NoldLoad load = reinterpret_cast<NoldLoad>(
        GetProcAddress(module, "?LoadQUIBNOLDData@CQUIBNOLDINTOUTObj@@AEAA_NPEAD@Z"));
    const Calculate calculate = reinterpret_cast<Calculate>(
        GetProcAddress(module, "?CalculateExchLenVolume@CQUIBPIRKINTOUTObj_GEOX@@AEAA_NXZ"));
    CHECK(load != nullptr && calculate != nullptr);
    if (load == nullptr || calculate == nullptr) {
        return;
    }
    CQUIBNOLDINTOUTObj target(Example(path, "plate-fin.intout"));
    CQUIBNOLDINTOUTObj source(Example(path, "shell-and-tube.intout"));
    CHECK(load(&target, Example(path, "shell-and-tube.intout")));
    CHECK(Same(Of(target), Of(source)));

    CQUIBPIRKINTOUTObj pirk(Example(path, "plate-fin.intout"));
    CQUIBPIRKINTOUTObj_GEOX geox(pirk.geox);
    calculate(&geox);
    double before = 0.0, after = 0.0;
    char unit[4];
    CHECK(pirk.geox.Get_geox_ExchVolume(before, unit) && geox.Get_geox_ExchVolume(after, unit) && before == after);
}

// Every name of the export list resolves in the loaded DLL.
void EveryExportResolves(const char* listPath)
{
    void* module = GetModuleHandleA("ReadQUIBUtil.dll");
    FILE* list = fopen(listPath, "r");
    CHECK(list != nullptr);
    if (list == nullptr) {
        return;
    }
    char name[512];
    int names = 0;
    while (fgets(name, sizeof name, list) != nullptr) {
        name[strcspn(name, "\r\n")] = '\0';
        if (name[0] == '\0') {
            continue;
        }
        ++names;
        if (GetProcAddress(module, name) == nullptr) {
            Check(false, name, __FILE__, __LINE__);
        }
    }
    fclose(list);
    CHECK(names == 95);
}

// Two threads load at the same time, each its own objects, and each counts in
// a thread-local variable of its own: the TLS directory works.
thread_local int loadsOnThisThread = 0;

struct ThreadWork {
    Snapshot expected;
    bool allSame = true;
    int loads = 0;
};

unsigned int __stdcall LoadMany(void* argument)
{
    ThreadWork& work = *static_cast<ThreadWork*>(argument);
    char path[1200];
    for (int i = 0; i < 200; ++i) {
        CQUIBPIRKINTOUTObj pirk(Example(path, "plate-fin.intout"));
        work.allSame = work.allSame && Same(Of(pirk), work.expected);
        ++loadsOnThisThread;
    }
    work.loads = loadsOnThisThread;
    return 0;
}

void TwoThreads()
{
    char path[1200];
    CQUIBPIRKINTOUTObj pirk(Example(path, "plate-fin.intout"));
    ThreadWork works[2];
    void* threads[2];
    for (int i = 0; i < 2; ++i) {
        works[i].expected = Of(pirk);
        threads[i] = reinterpret_cast<void*>(_beginthreadex(nullptr, 0, LoadMany, &works[i], 0, nullptr));
        CHECK(threads[i] != nullptr);
    }
    for (void* thread : threads) {
        WaitForSingleObject(thread, 0xFFFFFFFF);
        CloseHandle(thread);
    }
    for (const ThreadWork& work : works) {
        CHECK(work.allSame);
        CHECK(work.loads == 200);
    }
    CHECK(loadsOnThisThread == 0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s EXAMPLES_FOLDER EXPORT_LIST STDOUT_FILE\n", argv[0]);
        return 2;
    }
    snprintf(examples, sizeof examples, "%s", argv[1]);
    CaptureStandardOutput(argv[3]);

    ModuleStub();
    ObjectsAndCopies();
    DeleteThroughTheBase();
    DeleteArraysAsMicrosoftsCompilerDoes();
    LayoutAsTheDll();
    TypesAcrossTheBoundary();
    HostStreams();
    MessagesInOrder();
    PrivateMembers();
    EveryExportResolves(argv[2]);
    TwoThreads();

    fprintf(stderr, "%d checks, %d failed\n", checks, failures);
    return failures == 0 ? 0 : 1;
}
