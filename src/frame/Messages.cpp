#include "frame/Messages.h"

#include <stdio.h>
#include <string.h>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace readquib {

namespace {

// Per thread and without a lock: reads on other threads never see it.
thread_local ReadListener* t_listener = nullptr;

// The Windows runtime writes its standard output at once on a console and
// buffers it otherwise. glibc would hold a message without a line end on a
// terminal until exit, so on a terminal each message is flushed.
void PrintToStandardOutput(const char* format, const char* argument)
{
    printf(format, argument);
#if !defined(_WIN32)
    if (isatty(fileno(stdout))) {
        fflush(stdout);
    }
#endif
}

}  // namespace

ReadListener* CurrentListener()
{
    return t_listener;
}

ListenerScope::ListenerScope(ReadListener* listener) : previous_(t_listener)
{
    t_listener = listener;
}

ListenerScope::~ListenerScope()
{
    t_listener = previous_;
}

void Message(const char* format, const char* argument)
{
    ReadListener* listener = t_listener;
    if (listener == nullptr || listener->message == nullptr) {
        PrintToStandardOutput(format, argument);
        return;
    }
    const char* placeholder = strstr(format, "%s");
    if (placeholder == nullptr) {
        listener->message(listener->messageContext, format, strlen(format));
        return;
    }
    const char* rest = placeholder + 2;
    listener->message(listener->messageContext, format, static_cast<size_t>(placeholder - format));
    listener->message(listener->messageContext, argument, strlen(argument));
    listener->message(listener->messageContext, rest, strlen(rest));
}

void NoteSection(const SectionSeen& seen)
{
    ReadListener* listener = t_listener;
    if (listener != nullptr && listener->section != nullptr) {
        listener->section(listener->sectionContext, seen);
    }
}

}  // namespace readquib
