#pragma once
// Showing a web address in the user's browser over DDE, starting the browser registered for
// HTML files when none answers.
#include "platform/window/dde.h"

#include <memory>
#include <string>

// An owned 8-bit string; empty when made from null.
class SimpleString {
public:
    SimpleString(const char* text = nullptr) : text_(text ? text : "") {}
    const char* c_str() const { return text_.c_str(); }
    bool empty() const { return text_.empty(); }

private:
    std::string text_;
};

class DdeSession {
public:
    explicit DdeSession(HINSTANCE instance);
    ~DdeSession();
    DdeSession(const DdeSession&) = delete;
    DdeSession& operator=(const DdeSession&) = delete;

    bool CanConnect(const char* service, const char* topic);
    // kind 2 execute, 3 poke, 4 request; true when the transaction succeeded.
    bool Transact(const char* service, const char* topic, const char* text, int length, int kind, DWORD timeout);

private:
    DWORD instance_ = 0;
};

class DdeBrowser {
public:
    explicit DdeBrowser(HINSTANCE instance) : session_(instance) {}
    virtual ~DdeBrowser() = default;

    virtual bool Activate();
    virtual bool OpenURL(const SimpleString& address, int newWindow);
    virtual bool IsRunning();
    virtual bool ShowFile(const SimpleString& path);
    virtual const char* ServiceName() const = 0;
    static const char* Topic(int index);
    static const char* ArgumentFormat(int index);

protected:
    // The item of a topic: the format's text after the quoted argument.
    static std::string Item(int index, const char* argument);
    bool Request(int index, const std::string& item);

    DdeSession session_;
};

// The browsers this library knows, by name: "Navigator", "Mosaic", "Explorer1", "Explorer2".
std::unique_ptr<DdeBrowser> CreateBrowser(const char* name, HINSTANCE instance);

extern "C" {
HDDEDATA AppDdeCallback(UINT type, UINT format, HCONV conversation, HSZ first, HSZ second, HDDEDATA data,
                        ULONG_PTR data1, ULONG_PTR data2);
SHORT MonOpenURL(const char* address);
}
