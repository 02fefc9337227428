// The second process of the library's tests. Commands:
//   store-word <set> <name> <value>  stores a word (set "machine": per machine, else that combo set)
//   read-word <set> <name>           exits with the word read (low 8 bits)
//   lock <mutex> <file>              takes the named mutex, creates the file, lets go
//   args <file> [argument...]        writes the arguments it got to the file, each ended by a zero byte
#include "common/c32/c32_test_support.h"
#include "common/c32/csmutex.h"
#include "common/c32/percis.h"
#include "platform/win/code_page.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

std::unique_ptr<PerCIS> OpenSet(const std::u16string& set)
{
    PerPrinterErr error = PerPrinterOK;
    std::unique_ptr<PerCIS> store;
    if (set == u"machine")
        store = std::make_unique<PerMachine>(error);
    else
        store = std::make_unique<PerUserComboSetting>(error, set.c_str(), c32test::kComboPrinter);
    return error == PerPrinterOK ? std::move(store) : nullptr;
}

int StoreWord(char** argv)
{
    std::unique_ptr<PerCIS> store = OpenSet(qx::Utf8ToUtf16(argv[2]));
    const std::u16string name = qx::Utf8ToUtf16(argv[3]);
    const auto value = static_cast<WORD>(std::strtoul(argv[4], nullptr, 10));
    return store && store->StoreWord(name.c_str(), value) == PerPrinterOK ? 0 : 100;
}

int ReadWord(char** argv)
{
    std::unique_ptr<PerCIS> store = OpenSet(qx::Utf8ToUtf16(argv[2]));
    const std::u16string name = qx::Utf8ToUtf16(argv[3]);
    return store ? store->RetrieveWord(name.c_str()) & 0xFF : 100;
}

int Lock(char** argv)
{
    CSMutex mutex(qx::Utf8ToUtf16(argv[2]).c_str());
    if (mutex.Aquire() != 0)
        return 100;
    std::ofstream(argv[3]) << "locked";
    return mutex.Release() == 0 ? 0 : 101;
}

int Args(int argc, char** argv)
{
    std::ofstream out(argv[2], std::ios::binary);
    for (int i = 3; i < argc; ++i)
        out << argv[i] << '\0';
    return out ? 0 : 100;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "store-word" && argc == 5)
        return StoreWord(argv);
    if (command == "read-word" && argc == 4)
        return ReadWord(argv);
    if (command == "lock" && argc == 4)
        return Lock(argv);
    if (command == "args" && argc >= 3)
        return Args(argc, argv);
    return 200;
}
