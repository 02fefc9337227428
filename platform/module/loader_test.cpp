/*
 * Loads small test modules from two directories and checks name lookup, attach and detach, symbol
 * lookup, file names and the mapping of addresses to objects. The partner modules in the two
 * directories identify themselves as "a" and "b", which shows which file a bare name reached.
 * Calls made through Loader come from inside a module, while direct calls come from the test
 * program. Ledger counts last across tests, so each test compares them with values it read first.
 * Tests must also leave the partner unloaded, because one of them requires its absence at the
 * start.
 */
#include "platform/module/loaded_object.h"
#include "platform/module/module_test_fixture.h"
#include "platform/module/resource.h"
#include "platform/module/testmodules/ledger.h"
#include "platform/spool/winspool.h"
#include "platform/win/last_error.h"
#include "tests/support/private_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace qx::module::test {
namespace {

using LoadByName = HMODULE (*)(const char16_t*);
using LoadByNameA = HMODULE (*)(const char*);
using Identity = const char* (*)();
using Answer = int (*)();
using Instance = HINSTANCE (*)();

const std::filesystem::path kPartnerA = kModuleDirA / "libqxtpartner.so";

// Returns an empty string when the export cannot be bound, so a wrong module shows up as a failed
// comparison with "a" or "b".
std::string Identify(HMODULE partner)
{
    const auto identity = Bind<Identity>(partner, "PartnerIdentity");
    return identity ? identity() : "";
}

// Hides qx::module::IsLoaded within these tests and asks through GetModuleHandleW, so it checks
// the module handle functions rather than the dynamic loader.
bool IsLoaded(const std::filesystem::path& path)
{
    return GetModuleHandleW(Wide(path).c_str()) != nullptr;
}

// A loader module of one directory; modules it loads by name come from that directory.
struct Loader {
    explicit Loader(const std::filesystem::path& directory)
        : module(directory / "libqxtloader.so"), load(Bind<LoadByName>(module.get(), "QxtLoad")),
          loadA(Bind<LoadByNameA>(module.get(), "QxtLoadA")), handle(Bind<LoadByName>(module.get(), "QxtHandle"))
    {
    }
    // Must stay the first member: members are initialized in declaration order, and the three
    // bindings below use the loaded module.
    ScopedModule module;
    LoadByName load;
    LoadByNameA loadA;
    LoadByName handle;
};

TEST(LoadLibrary, BareNameComesFromTheLoadingModulesDirectory)
{
    Loader loaderA(kModuleDirA);
    Loader loaderB(kModuleDirB);
    ASSERT_TRUE(loaderA.load && loaderB.load);

    // Upper case, mixed case, and a present or absent .DLL ending all have to lead to the same
    // libqxtpartner.so.
    ScopedModule fromA(loaderA.load(u"QXTPARTNER.DLL"));
    ScopedModule fromB(loaderB.load(u"qxtpartner"));
    ScopedModule fromA8(loaderA.loadA("QxtPartner"));
    EXPECT_EQ(Identify(fromA.get()), "a");
    EXPECT_EQ(Identify(fromB.get()), "b");
    // The narrow-character call reaches the module that is already loaded and returns the same
    // handle, not a second instance.
    EXPECT_EQ(fromA8.get(), fromA.get());
}

TEST(LoadLibrary, IgnoresTheCurrentDirectoryAndTheSearchPath)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    // Directory B does hold a partner, so a lookup that tried the current directory would succeed
    // here.
    std::filesystem::current_path(kModuleDirB);
    SetLastError(0);
    const HMODULE fromProgram = LoadLibraryW(u"qxtpartner");
    // The error is read before the directory is restored, since later calls could change it. The
    // restore comes before the checks so that no failure leaves other tests in directory B.
    const DWORD error = GetLastError();
    std::filesystem::current_path(previous);

    // The program's own directory has no such module; the decoys elsewhere do not count.
    EXPECT_EQ(fromProgram, nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    ASSERT_TRUE(std::filesystem::exists(kModuleDirB / "libqxtpartner.so"));
    // The checks above have already run by now. The skip only reports that the search path held no
    // decoy, so that half of the claim was not put to the test.
    const char* searchPath = std::getenv("LD_LIBRARY_PATH");
    if (searchPath == nullptr || std::string_view(searchPath).find(kModuleDirB.string()) == std::string_view::npos)
        GTEST_SKIP() << "the decoy directory is on the search path only under CTest";
}

TEST(LoadLibrary, RefusesNamesThatAreNotBareNamesOrAbsolutePaths)
{
    Loader loaderA(kModuleDirA);
    ASSERT_TRUE(loaderA.load);
    // Even the relative path that leads back to the loader's own directory is refused, so it is
    // the form of the name that counts and not the file it would reach.
    const char16_t* refused[] = {
        u"", u".", u"..", u"./qxtpartner", u"../moddir_b/qxtpartner", u"../moddir_a/libqxtpartner.so",
        u"moddir_a/qxtpartner", u"sub\\qxtpartner",
    };
    for (const char16_t* name : refused) {
        SCOPED_TRACE(qx::Utf16ToUtf8(name));
        SetLastError(0);
        EXPECT_EQ(loaderA.load(name), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }
    // A null name is a bad argument, not a module that was not found, and gets a different error.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(LoadLibrary, MissingModuleIsModNotFound)
{
    Loader loaderA(kModuleDirA);
    SetLastError(0);
    EXPECT_EQ(loaderA.load(u"QXTABSENT.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(LoadLibrary, BesideAnAddressLooksInTheDirectoryOfTheModuleHoldingIt)
{
    Loader loaderA(kModuleDirA);
    Loader loaderB(kModuleDirB);
    ASSERT_TRUE(loaderA.load && loaderB.load);
    // Any address inside the module would serve; this one is the module's own load function. The
    // call itself comes from the test program, so only the address can lead to directory A.
    const void* inA = reinterpret_cast<const void*>(loaderA.load);
    ScopedModule fromA(LoadLibraryBeside(inA, u"QXTPARTNER.DLL"));
    ScopedModule fromB(LoadLibraryBeside(reinterpret_cast<const void*>(loaderB.load), u"qxtpartner"));
    EXPECT_EQ(Identify(fromA.get()), "a");
    EXPECT_EQ(Identify(fromB.get()), "b");

    // The rules for names are those of a plain load: relative paths are not found, and null is an
    // invalid parameter.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryBeside(inA, u"../moddir_b/qxtpartner"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryBeside(inA, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(LoadLibrary, TheSystemsSpoolerLibrariesAreThePlatformLibrary)
{
    Loader loaderA(kModuleDirA);
    // One name is asked for from a module and the other from the program, yet both must give one
    // handle, so these names do not depend on the caller's directory.
    ScopedModule winspool(loaderA.load(u"WINSPOOL.DRV"));
    ScopedModule spoolss(LoadLibraryW(u"spoolss"));
    ASSERT_NE(winspool.get(), nullptr);
    EXPECT_EQ(spoolss.get(), winspool.get());
    EXPECT_EQ(loaderA.handle(u"winspool.drv"), winspool.get());

    // Equal addresses show that the handle stands for the same library this program is linked
    // with, not a second copy with its own state.
    EXPECT_EQ(Bind<FARPROC>(winspool.get(), "WritePrinter"), reinterpret_cast<FARPROC>(&WritePrinter));
    EXPECT_EQ(Bind<FARPROC>(winspool.get(), "OpenPrinterW"), reinterpret_cast<FARPROC>(&OpenPrinterW));
    WCHAR path[1024];
    const DWORD length = GetModuleFileNameW(winspool.get(), path, 1024);
    EXPECT_EQ(std::filesystem::path(std::u16string(path, length)).filename(), "libqxplatform.so");
}

TEST(Attach, RunsOnceForTwoLoadsAndDetachOnceAfterTheLastFree)
{
    // The counts so far are kept because earlier tests may already have attached and detached
    // these modules.
    const int attached = QxtLedgerCount("partner-a:attach");
    const int detached = QxtLedgerCount("partner-a:detach");
    const int baseAttached = QxtLedgerCount("base:attach");
    const int baseDetached = QxtLedgerCount("base:detach");
    const int sawItself = QxtLedgerCount("partner-a:attach-saw-itself");

    const HMODULE first = LoadLibraryW(Wide(kPartnerA).c_str());
    const HMODULE second = LoadLibraryW(Wide(kPartnerA).c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(QxtLedgerCount("partner-a:attach"), attached + 1);
    // The base module comes in as the partner's dependency, and it too attaches once for the two
    // loads.
    EXPECT_EQ(QxtLedgerCount("base:attach"), baseAttached + 1);
    EXPECT_EQ(QxtLedgerCount("partner-a:attach-saw-itself"), sawItself + 1);

    // The first free only drops one of two references: nothing detaches and the module stays
    // loaded.
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(QxtLedgerCount("partner-a:detach"), detached);
    EXPECT_TRUE(IsLoaded(kPartnerA));

    // The last free detaches the partner and also the base module, which nothing else holds in
    // this test.
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_EQ(QxtLedgerCount("partner-a:detach"), detached + 1);
    EXPECT_EQ(QxtLedgerCount("base:detach"), baseDetached + 1);
    EXPECT_FALSE(IsLoaded(kPartnerA));
}

TEST(Attach, TheModuleHandleIsTheSameEverywhere)
{
    Loader loaderA(kModuleDirA);
    ScopedModule partner(kPartnerA);
    ASSERT_NE(partner.get(), nullptr);

    // The handle the module itself reports must equal the one the loader returned, and lookups by
    // bare name and by full path must agree with both.
    EXPECT_EQ(Bind<Instance>(partner.get(), "PartnerInstance")(), partner.get());
    EXPECT_EQ(loaderA.handle(u"QxtPartner.dll"), partner.get());
    EXPECT_EQ(GetModuleHandleW(Wide(kPartnerA).c_str()), partner.get());

    WCHAR path[1024];
    const DWORD length = GetModuleFileNameW(partner.get(), path, 1024);
    // The reported name has its links resolved, so the expected path is made canonical before the
    // comparison.
    EXPECT_EQ(std::u16string(path, length), Wide(std::filesystem::canonical(kPartnerA)));
}

TEST(Attach, AnEntryThatRefusesFailsTheLoadAndIsDetached)
{
    const int attached = QxtLedgerCount("refuse:attach");
    const int detached = QxtLedgerCount("refuse:detach");
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(Wide(kModuleDirA / "libqxtrefuse.so").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    // Attach ran and refused, and detach must still run once, so that the module can undo whatever
    // it did before refusing.
    EXPECT_EQ(QxtLedgerCount("refuse:attach"), attached + 1);
    EXPECT_EQ(QxtLedgerCount("refuse:detach"), detached + 1);
    EXPECT_FALSE(IsLoaded(kModuleDirA / "libqxtrefuse.so"));
}

TEST(Attach, ATableOrEntryBoundToAnotherModulesDefinitionFailsTheLoad)
{
    // Each of these links the partner and defines a name from the partner's table.
    for (const char* interposer : {"libqxtclash.so", "libqxtshadow.so"}) {
        SCOPED_TRACE(interposer);
        // The partner has to be loaded as part of the interposer's load, because its symbols are
        // then looked up in the interposer first. Had it been loaded earlier, its table would
        // already be bound to its own definitions and there would be no clash to detect.
        ASSERT_FALSE(IsLoaded(kPartnerA)) << "the partner must come in with the interposer";
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(Wide(kModuleDirA / interposer).c_str()), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
        EXPECT_FALSE(IsLoaded(kModuleDirA / interposer));
    }
}

TEST(GetProcAddress, FindsOrdinalsNamesAndOnlyTheModulesOwnSymbols)
{
    Loader loaderA(kModuleDirA);
    ScopedModule partner(kPartnerA);
    // The base module is present because the partner depends on it. Asking for its handle takes no
    // reference, so there is nothing to free.
    const HMODULE base = loaderA.handle(u"qxtbase");
    ASSERT_NE(partner.get(), nullptr);
    ASSERT_NE(base, nullptr);

    const auto byOrdinal = Bind<Answer>(partner.get(), MAKEINTRESOURCEA(7));
    ASSERT_NE(byOrdinal, nullptr);
    EXPECT_EQ(byOrdinal(), 42);
    // Ordinal 7 and the name PartnerAnswer are two ways to one function, so the pointers must be
    // equal.
    EXPECT_EQ(Bind<Answer>(partner.get(), "PartnerAnswer"), byOrdinal);
    const auto ownSymbol = Bind<Answer>(partner.get(), "PartnerOwnSymbol");
    ASSERT_NE(ownSymbol, nullptr);
    EXPECT_EQ(ownSymbol(), 18);
    // Proves that the base module does export this name, which gives meaning to the partner's
    // failure to find it in the table below.
    EXPECT_NE(Bind<Answer>(base, "QxtShared"), nullptr);

    // The address of a local variable is a non-null pointer that no load ever returned, so it
    // fails as a handle before the name matters.
    int notAModule = 0;
    struct Missing {
        HMODULE module;
        LPCSTR name;
        DWORD error;
    };
    const Missing missing[] = {
        {partner.get(), MAKEINTRESOURCEA(99), ERROR_PROC_NOT_FOUND},
        {partner.get(), nullptr, ERROR_PROC_NOT_FOUND},
        {partner.get(), "QxtShared", ERROR_PROC_NOT_FOUND}, // the dependency's, not the partner's
        {partner.get(), "NoSuchEntry", ERROR_PROC_NOT_FOUND},
        {reinterpret_cast<HMODULE>(&notAModule), "PartnerAnswer", ERROR_INVALID_HANDLE},
    };
    for (const Missing& m : missing) {
        // Ordinals are small integers in a pointer's place and must not be read as text. The null
        // name falls into the same range and is printed as 0.
        SCOPED_TRACE(IS_INTRESOURCE(m.name) ? std::to_string(reinterpret_cast<ULONG_PTR>(m.name)) : m.name);
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(m.module, m.name), nullptr);
        EXPECT_EQ(GetLastError(), m.error);
    }
}

TEST(GetModuleFileName, TruncatesAndTerminatesWhenTheBufferIsShort)
{
    ScopedModule partner(kPartnerA);
    const std::u16string full = Wide(std::filesystem::canonical(kPartnerA));
    const auto length = static_cast<DWORD>(full.size());
    struct Case {
        DWORD size;
        DWORD result;
        std::u16string text;
        DWORD error;
    };
    // The size includes the terminator. For a path of 40 characters, 41 is enough; 40 keeps 39
    // characters and returns 40, the size given, with an error. A size of 1 leaves room for the
    // terminator alone.
    const Case cases[] = {
        {length + 5, length, full, 0},
        {length + 1, length, full, 0},
        {length, length, full.substr(0, length - 1), ERROR_INSUFFICIENT_BUFFER},
        {1, 1, u"", ERROR_INSUFFICIENT_BUFFER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The filler makes a missing terminator visible, because a '#' would then appear in the
        // text compared below. The extra element lies beyond the size passed.
        std::u16string buffer(c.size + 1, u'#');
        SetLastError(0);
        EXPECT_EQ(GetModuleFileNameW(partner.get(), buffer.data(), c.size), c.result);
        EXPECT_EQ(std::u16string(buffer.c_str()), c.text);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // With no room even for a terminator, nothing is written and the result is 0.
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(partner.get(), nullptr, 0), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(GetModuleFileName, FollowsALinkThatNowPointsElsewhere)
{
    const qx::test::PrivateFolder scratch("qxt_module_link_");
    const std::filesystem::path link = scratch / "moddir";
    for (const std::filesystem::path& target : {kModuleDirA, kModuleDirB}) {
        SCOPED_TRACE(target);
        // This removes the link and not the directory it points to; in the first round there is
        // nothing to remove, which is no error.
        std::filesystem::remove(link);
        std::filesystem::create_directory_symlink(target, link);
        // Both rounds load by the same name, so a path remembered by name alone would give
        // directory A again in the second. The module is freed at the end of each round, before
        // the link is changed.
        ScopedModule partner(link / "libqxtpartner.so");
        ASSERT_NE(partner.get(), nullptr);
        char16_t path[4096] = {};
        const DWORD length = GetModuleFileNameW(partner.get(), path, 4096);
        EXPECT_EQ(std::u16string(path, length), Wide(std::filesystem::canonical(target / "libqxtpartner.so")));
    }
}

TEST(GetModuleHandle, NullIsTheMainProgram)
{
    const HMODULE program = GetModuleHandleW(nullptr);
    ASSERT_NE(program, nullptr);
    WCHAR path[1024];
    const DWORD length = GetModuleFileNameW(program, path, 1024);
    // The program's name is expected exactly as the system's own link to the running executable
    // gives it.
    EXPECT_EQ(std::u16string(path, length), Wide(std::filesystem::read_symlink("/proc/self/exe")));
    // A null module handle also stands for the program, so the length must be the same.
    EXPECT_EQ(GetModuleFileNameW(nullptr, path, 1024), length);
}

// The initializers decide where these land: none for zeroed data, a nonzero value for initialized
// data, and a pointer for a constant whose address is filled in at load time.
int gZeroedInProgram;
int gSetInProgram = 1;
const char* const gRelocatedInProgram = "relocated";

// The program's segments are mapped one by one and can lie apart; an address in any of them,
// code, constants, relocated constants, data or zeroed data, names the one program.
TEST(ObjectAt, EverySegmentOfTheProgramNamesTheProgram)
{
    const uintptr_t base = MainProgram().base;
    // A base of 0 is what MainProgram reports when it cannot find the program, and comparing
    // against it would prove nothing.
    ASSERT_NE(base, 0u);
    const void* addresses[] = {reinterpret_cast<const void*>(&Identify), "constant", &gRelocatedInProgram,
                               &gSetInProgram, &gZeroedInProgram};
    for (const void* address : addresses) {
        const std::optional<LoadedObject> object = ObjectAt(address);
        ASSERT_TRUE(object.has_value()) << address;
        EXPECT_EQ(object->base, base) << address;
        EXPECT_TRUE(object->mainProgram) << address;
    }
}

TEST(FreeLibrary, RefusesHandlesItNeverGaveOut)
{
    SetLastError(0);
    // Null stands for the program in the lookups above, but it is not a handle that can be freed.
    EXPECT_FALSE(FreeLibrary(nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    int notAModule = 0;
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&notAModule)));
}

} // namespace
} // namespace qx::module::test
