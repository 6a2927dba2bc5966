#pragma once
// Key events in a form that compares and prints well, and the events a
// reader gives for a run of bytes.

#include <ostream>
#include <string>
#include <vector>

#include "platform/posix/key_reader.h"

namespace pled::test {

struct Ev {
    uint16_t key;
    uint8_t character;
    uint32_t modifiers;
    bool down = true;
    std::string paste = {};   // a paste event: its text (key 0)
    bool operator==(const Ev&) const = default;
};

inline Ev up(uint16_t key, uint8_t character, uint32_t modifiers) { return Ev{key, character, modifiers, false}; }
inline Ev pasted(const std::string& text) { return Ev{0, 0, 0, true, text}; }

inline Ev ev_of(const InputEvent& event) {
    if (event.kind == EVENT_PASTE) return pasted(std::string(event.text, static_cast<size_t>(event.length)));
    return Ev{event.virtualKey, event.character, event.modifiers, event.keyDown};
}

inline void PrintTo(const Ev& ev, std::ostream* out) {
    if (!ev.paste.empty()) {
        *out << "paste(" << ev.paste.size() << " bytes)";
        return;
    }
    *out << (ev.down ? "down" : "up") << "{key " << ev.key << ", char " << int(ev.character) << ", mods 0x"
         << std::hex << ev.modifiers << std::dec << "}";
}

// Every event the reader gives by `now`.
inline std::vector<Ev> drain(KeyReader& reader, int64_t now) {
    std::vector<Ev> events;
    InputEvent event{};
    while (key_reader_next(reader, now, &event).ready) events.push_back(ev_of(event));
    return events;
}

inline void feed(KeyReader& reader, const std::string& bytes, int64_t now) {
    key_reader_feed(reader, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now);
}

// The events of bytes that came at time 0, read well after any wait for
// the rest of a sequence.
inline std::vector<Ev> events_of(const std::string& bytes, const KeyReaderSetup& setup,
                                 int64_t at = 2 * SEQUENCE_WAIT_MS) {
    static KeyReader reader;
    key_reader_start(reader, setup);
    feed(reader, bytes, 0);
    return drain(reader, at);
}

}  // namespace pled::test
