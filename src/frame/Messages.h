// The library's four messages, and where a read on the calling thread sends
// them. Without a listener they go to standard output as formatted prints
// with no line end; a listener installed for one read on one thread takes
// them instead, and also hears what the section reader saw of each section.
#ifndef READQUIB_FRAME_MESSAGES_H
#define READQUIB_FRAME_MESSAGES_H

#include <stddef.h>
#include <stdint.h>

namespace readquib {

class TokenArray;

// What one call of the section reader saw.
struct SectionSeen {
    bool found;              // its start marker
    bool ended;              // its end marker, after the start marker
    uint64_t tokens;         // tokens its data lines yielded
    // Without its end marker: the characters of the last data line when the
    // input ended inside it (no LF came), else 0.
    size_t endedInsideLine;
    const TokenArray* list;  // the caller's list, as the section left it
};

// Everything is optional: a null `message` prints to standard output, a null
// `section` records nothing.
struct ReadListener {
    // Receives a message's text in pieces (at most three per message).
    void (*message)(void* context, const char* text, size_t length);
    void* messageContext;
    void (*section)(void* context, const SectionSeen& seen);
    void* sectionContext;
};

// The calling thread's listener, or null.
ReadListener* CurrentListener();

// Installs a listener for the calling thread while it lives; the one before
// comes back afterwards.
class ListenerScope {
public:
    explicit ListenerScope(ReadListener* listener);
    ~ListenerScope();
    ListenerScope(const ListenerScope&) = delete;
    ListenerScope& operator=(const ListenerScope&) = delete;

private:
    ReadListener* previous_;
};

// One message: `format` is one of the four texts, with at most one "%s",
// replaced by `argument`. Standard output gets it as the Windows runtime's
// does: at once on a terminal, otherwise into the stream's buffer.
void Message(const char* format, const char* argument);

// Tells the listener, if any, what the section reader saw.
void NoteSection(const SectionSeen& seen);

}  // namespace readquib

#endif
