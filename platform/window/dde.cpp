// Dynamic data exchange with registered servers.
#include "platform/window/dde.h"

#include "platform/win/wide_string.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace qx::window {
namespace {

struct Conversation {
    std::string service;
    std::string topic;
};

// All state of the exchange, guarded by `lock`. Instances, strings and conversations draw their
// numbers from the one counter `next`, so a string handle is not mistaken for a conversation.
struct Exchange {
    std::mutex lock;
    // Names are held folded here, while conversations and the journal keep the caller's spelling.
    std::set<std::pair<std::string, std::string>> servers;
    std::vector<DdeTransaction> journal;
    std::map<uintptr_t, std::string> strings;
    std::map<uintptr_t, Conversation> conversations;
    std::set<DWORD> instances;
    std::map<DWORD, UINT> lastError;
    uintptr_t next = 0x40010;
};

// Allocated once and not freed, so it stays usable for code that runs during program exit.
Exchange& TheExchange()
{
    static Exchange* exchange = new Exchange;
    return *exchange;
}

// DDE names compare without regard to case.
std::string Folded(std::string text)
{
    // The parameter is unsigned because std::toupper is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The caller holds the lock. The pointer is good only until the string is freed; an unknown handle
// gives null.
const std::string* StringOf(Exchange& e, const void* handle)
{
    const auto it = e.strings.find(reinterpret_cast<uintptr_t>(handle));
    return it == e.strings.end() ? nullptr : &it->second;
}

} // namespace

void RegisterDdeServer(const std::string& service, const std::string& topic)
{
    std::lock_guard guard(TheExchange().lock);
    TheExchange().servers.insert({Folded(service), Folded(topic)});
}

std::vector<DdeTransaction> DdeJournal()
{
    std::lock_guard guard(TheExchange().lock);
    return TheExchange().journal;
}

// Open conversations, strings and instances survive a reset, so an old conversation can still add
// to the emptied journal.
void ResetDde()
{
    std::lock_guard guard(TheExchange().lock);
    TheExchange().servers.clear();
    TheExchange().journal.clear();
}

} // namespace qx::window

using namespace qx::window;

extern "C" {

UINT DdeInitializeW(DWORD* instance, PFNCALLBACK callback, DWORD, DWORD)
{
    if (!instance || !callback)
        return 0x4006; // DMLERR_INVALIDPARAMETER
    Exchange& e = TheExchange();
    std::lock_guard guard(e.lock);
    *instance = static_cast<DWORD>(e.next++);
    e.instances.insert(*instance);
    return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD instance)
{
    std::lock_guard guard(TheExchange().lock);
    return TheExchange().instances.erase(instance) ? TRUE : FALSE;
}

HSZ DdeCreateStringHandleA(DWORD instance, LPCSTR text, int)
{
    Exchange& e = TheExchange();
    std::lock_guard guard(e.lock);
    if (!text || !e.instances.count(instance))
        return nullptr;
    // Equal texts get separate handles, so each one is freed on its own.
    const uintptr_t handle = e.next++;
    e.strings[handle] = text;
    return reinterpret_cast<HSZ>(handle);
}

BOOL DdeFreeStringHandle(DWORD, HSZ text)
{
    std::lock_guard guard(TheExchange().lock);
    return TheExchange().strings.erase(reinterpret_cast<uintptr_t>(text)) ? TRUE : FALSE;
}

// Both handles must name known strings and the folded pair must be registered: a server added as
// "Shell" answers "SHELL". A failure is kept for the instance until DdeGetLastError reads it.
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, void*)
{
    Exchange& e = TheExchange();
    std::lock_guard guard(e.lock);
    const std::string* s = StringOf(e, service);
    const std::string* t = StringOf(e, topic);
    if (!s || !t || !e.servers.count({Folded(*s), Folded(*t)})) {
        e.lastError[instance] = DMLERR_NO_CONV_ESTABLISHED;
        return nullptr;
    }
    const uintptr_t handle = e.next++;
    // The names are copied, so the caller may free its string handles while the conversation is
    // open.
    e.conversations[handle] = {*s, *t};
    return reinterpret_cast<HCONV>(handle);
}

BOOL DdeDisconnect(HCONV conversation)
{
    std::lock_guard guard(TheExchange().lock);
    return TheExchange().conversations.erase(reinterpret_cast<uintptr_t>(conversation)) ? TRUE : FALSE;
}

HDDEDATA DdeClientTransaction(LPBYTE data, DWORD length, HCONV conversation, HSZ item, UINT, UINT type, DWORD,
                              DWORD* result)
{
    Exchange& e = TheExchange();
    std::lock_guard guard(e.lock);
    const auto it = e.conversations.find(reinterpret_cast<uintptr_t>(conversation));
    if (it == e.conversations.end())
        return nullptr;
    const std::string* itemText = StringOf(e, item);
    std::string bytes;
    // A length of 0xFFFFFFFF marks `data` as a data handle and not a buffer, so it is not read.
    // Otherwise the text stops at the first zero: "abc" with its terminator and length 4 is
    // recorded as three characters.
    if (data && length != 0xFFFFFFFF)
        bytes.assign(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), length));
    e.journal.push_back({it->second.service, it->second.topic, type, itemText ? *itemText : std::string(), bytes});
    if (result)
        *result = 1;
    return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(1));
}

// Reading clears the error, so a second call returns DMLERR_NO_ERROR, as does an instance that has
// had no failure.
UINT DdeGetLastError(DWORD instance)
{
    std::lock_guard guard(TheExchange().lock);
    const UINT error = TheExchange().lastError[instance];
    TheExchange().lastError[instance] = DMLERR_NO_ERROR;
    return error;
}

} // extern "C"
