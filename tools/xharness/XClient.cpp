/*
 * Drives and inspects the windows of an X display from outside, over a single xcb connection.
 * Queries send a request and block for its reply; a failed one shows up as a null reply, which
 * becomes an empty result, false or an exception. WaitForMap and Ping instead read the
 * connection's one event queue and throw away what they do not look for, so neither can find an
 * event the other has consumed. Both depend on WatchTopLevels having selected events on the root
 * window first. Rectangles are in root coordinates, so what Geometry returns can go straight to
 * Capture.
 */
#include "tools/xharness/XClient.h"

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

// xcb replies are malloc'ed and freed by the caller.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Own(T* reply) {
    // A null reply is fine here: unique_ptr does not call its deleter for null. Events are freed
    // the same way.
    return Reply<T>(reply, &std::free);
}

int MillisecondsUntil(XClient::Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - XClient::Clock::now());
    // Never negative, because poll takes a negative timeout as "wait for ever". Fractions are cut
    // off, so with less than 1 ms left this is 0, which the callers treat as the deadline reached.
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

XClient::XClient(const std::string& display) {
    int screenNumber = 0;
    connection_.reset(xcb_connect(display.c_str(), &screenNumber));
    // xcb_connect returns a connection object even when it fails, so the error has to be asked for
    // and a null check would not do.
    if (xcb_connection_has_error(connection_.get())) {
        throw std::runtime_error("cannot connect to X display " + display);
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_.get()));
    // Moves on to the screen named in the display string: ":5.1" gives screen 1, so one step; ":5"
    // gives 0 and none.
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    root_ = screens.data->root;
}

void XClient::WatchTopLevels() {
    // Answers to a ping are sent to the root for StructureNotify.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // This replaces the connection's earlier event mask on the root. Substructure events report
    // the mapping of the root's direct children, but only from now on.
    xcb_change_window_attributes(connection_.get(), root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_.get());
}

std::optional<xcb_window_t> XClient::WaitForMap(const std::function<bool(xcb_window_t)>& match,
                                                Clock::time_point deadline) {
    xcb_connection_t* c = connection_.get();
    for (;;) {
        // The queue is emptied before poll is called: events that xcb has already read no longer
        // make the socket readable, so polling first could sleep past them. Queued events are thus
        // looked at even when the deadline has passed.
        while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
            const auto event = Own(raw);
            // The top bit marks events that a client sent itself; masking it off leaves the plain
            // event type.
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(raw);
                if (map->event == root_ && match(map->window)) {
                    return map->window;
                }
            }
        }
        if (xcb_connection_has_error(c)) {
            throw std::runtime_error("lost the X connection");
        }
        const int wait = MillisecondsUntil(deadline);
        // Nothing matched before the deadline. The check stands after the queue has been read, so
        // every call looks at least once.
        if (wait == 0) {
            return std::nullopt;
        }
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, wait);
    }
}

bool XClient::WaitForGone(xcb_window_t window, Clock::time_point deadline) {
    // A destroyed window gives no reply and counts as not mapped, so closing and hiding both end
    // the wait. The window is checked before the clock, so even a past deadline allows one look.
    while (IsMapped(window)) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

xcb_atom_t XClient::Atom(const char* name) {
    // The 0 asks the server to create an unknown atom, so XCB_ATOM_NONE comes back only when the
    // request itself fails.
    const auto reply = Own(xcb_intern_atom_reply(
        connection_.get(),
        xcb_intern_atom(connection_.get(), 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::string XClient::AtomName(xcb_atom_t atom) {
    const auto reply = Own(xcb_get_atom_name_reply(
        connection_.get(), xcb_get_atom_name(connection_.get(), atom), nullptr));
    if (!reply) {
        return {};
    }
    // The name in the reply has no terminating zero, so its length must be passed along.
    return {xcb_get_atom_name_name(reply.get()),
            static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get()))};
}

std::vector<std::uint8_t> XClient::Property(xcb_window_t window, xcb_atom_t property,
                                            xcb_atom_t* type) {
    // The 0 before `window` leaves the property in place. The length is counted in units of four
    // bytes, so 1 << 20 asks for up to 4 MiB. A property that does not exist gives an empty value,
    // just as a missing window does.
    const auto reply =
        Own(xcb_get_property_reply(connection_.get(),
                                   xcb_get_property(connection_.get(), 0, window, property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 20),
                                   nullptr));
    if (!reply) {
        return {};
    }
    // Without a reply the caller's `type` is left as it was, so callers that read it should set it
    // beforehand.
    if (type != nullptr) {
        *type = reply->type;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    return {bytes, bytes + length};  // the length is in bytes already
}

std::string XClient::Name(xcb_window_t window) {
    std::vector<std::uint8_t> name = Property(window, Atom("_NET_WM_NAME"));
    // Falls back to the older property when the first one is absent or empty. The bytes are
    // returned as they are, with no change of encoding.
    if (name.empty()) {
        name = Property(window, XCB_ATOM_WM_NAME);
    }
    return {name.begin(), name.end()};
}

std::string XClient::Text(xcb_window_t window, const char* property) {
    const std::vector<std::uint8_t> value = Property(window, Atom(property));
    return {value.begin(), value.end()};
}

bool XClient::IsMapped(xcb_window_t window) {
    const auto reply = Own(xcb_get_window_attributes_reply(
        connection_.get(), xcb_get_window_attributes(connection_.get(), window), nullptr));
    // Viewable means that the window and all its ancestors are mapped; a mapped window inside a
    // hidden parent gives false.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

XClient::Rect XClient::Geometry(xcb_window_t window) {
    xcb_connection_t* c = connection_.get();
    const auto geometry = Own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    // A window's own position is relative to its parent, which may be a window manager's frame.
    // Translating its corner (0, 0) gives the place on the root instead. The window can vanish
    // between the two requests, so both replies are checked.
    const auto origin = Own(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, root_, 0, 0), nullptr));
    if (!geometry || !origin) {
        throw std::runtime_error("window " + std::to_string(window) + " has gone");
    }
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

std::optional<xcb_window_t> XClient::TransientFor(xcb_window_t window) {
    const std::vector<std::uint8_t> value = Property(window, XCB_ATOM_WM_TRANSIENT_FOR);
    // An absent property is empty and ends here too; the check also keeps the copy below within
    // the value.
    if (value.size() < sizeof(xcb_window_t)) {
        return std::nullopt;
    }
    xcb_window_t owner = 0;
    std::memcpy(&owner, value.data(), sizeof owner);
    return owner;
}

std::vector<std::string> XClient::WindowTypes(xcb_window_t window) {
    const std::vector<std::uint8_t> value = Property(window, Atom("_NET_WM_WINDOW_TYPE"));
    std::vector<std::string> names;
    // Four bytes per atom, in the property's order: a value of 8 bytes gives two names, and a
    // remainder shorter than an atom is ignored. An atom whose name cannot be read still adds an
    // empty string.
    for (std::size_t i = 0; i + sizeof(xcb_atom_t) <= value.size(); i += sizeof(xcb_atom_t)) {
        xcb_atom_t atom = 0;
        std::memcpy(&atom, value.data() + i, sizeof atom);
        names.push_back(AtomName(atom));
    }
    return names;
}

std::vector<XClient::Icon> XClient::Icons(xcb_window_t window) {
    const std::vector<std::uint8_t> bytes = Property(window, Atom("_NET_WM_ICON"));
    std::vector<std::uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    std::vector<Icon> icons;
    // width, height, then width * height pixels, for each icon in turn
    for (std::size_t i = 0; i + 2 <= words.size();) {
        Icon icon{static_cast<int>(words[i]), static_cast<int>(words[i + 1]), {}};
        const std::size_t count =
            static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
        // The loop condition ensures two words from `i` on, so the subtraction cannot wrap. An
        // empty or cut-off icon ends the reading, since the start of the next one is unknown;
        // icons already read are kept.
        if (count == 0 || words.size() - i - 2 < count) {
            break;
        }
        icon.argb.assign(words.begin() + static_cast<std::ptrdiff_t>(i + 2),
                         words.begin() + static_cast<std::ptrdiff_t>(i + 2 + count));
        icons.push_back(std::move(icon));
        // A 2 by 2 icon at 0 takes 2 + 4 words, so the next one starts at 6. `count` is at least 1
        // here, so the loop always advances.
        i += 2 + count;
    }
    return icons;
}

void XClient::RequestClose(xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom("WM_PROTOCOLS");
    event.data.data32[0] = Atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window. It is only a request: the program decides whether to close, so callers have to wait
    // for the result.
    xcb_send_event(connection_.get(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_.get());
}

bool XClient::Ping(xcb_window_t window, Clock::time_point deadline) {
    xcb_connection_t* c = connection_.get();
    const xcb_atom_t protocols = Atom("WM_PROTOCOLS");
    const xcb_atom_t ping = Atom("_NET_WM_PING");
    // A new number for each ping, so that a late answer to an earlier, timed-out ping is not taken
    // for this one.
    const std::uint32_t token = ++pings_;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = ping;
    event.data.data32[1] = XCB_CURRENT_TIME;  // a made-up time would move the client's clock
    event.data.data32[2] = window;
    event.data.data32[3] = token;  // the answer is the same message, sent back to the root
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    for (;;) {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
            const auto received = Own(raw);
            if ((received->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(raw);
                // The answer names the root as its window, so the pinged window is recognised by
                // the third data word, where it was put above.
                if (answer->window == root_ && answer->type == protocols &&
                    answer->data.data32[0] == ping && answer->data.data32[2] == window &&
                    answer->data.data32[3] == token) {
                    return true;
                }
            }
        }
        if (xcb_connection_has_error(c)) {
            throw std::runtime_error("lost the X connection");
        }
        const int wait = MillisecondsUntil(deadline);
        if (wait == 0) {
            return false;
        }
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, wait);
    }
}

std::vector<std::uint32_t> XClient::Capture(const Rect& area) {
    xcb_connection_t* c = connection_.get();
    // Reads the root, so the result is what the screen shows there, including other windows that
    // cover the area. An area reaching beyond the screen is refused by the server, leaves no reply
    // and ends in the exception below.
    const auto image = Own(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(area.x),
                      static_cast<std::int16_t>(area.y), static_cast<std::uint16_t>(area.width),
                      static_cast<std::uint16_t>(area.height), ~0u),
        nullptr));
    const std::size_t count =
        static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height);
    // The null check must come first. The size check demands four bytes per pixel, 400 for 10 by
    // 10, which is what keeps the loop below inside the data.
    if (!image || image->depth != 24 ||
        static_cast<std::size_t>(xcb_get_image_data_length(image.get())) != count * 4 ||
        xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        throw std::runtime_error("cannot read the screen as 32-bit pixels of depth 24");
    }
    const std::uint8_t* bytes = xcb_get_image_data(image.get());
    std::vector<std::uint32_t> pixels(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The bytes of a pixel run blue, green, red, unused: 0x10, 0x20, 0x30 become 0x302010. The
        // unused byte is left out, so the top byte is zero and equal colours compare equal.
        pixels[i] = (std::uint32_t{bytes[4 * i + 2]} << 16) |
                    (std::uint32_t{bytes[4 * i + 1]} << 8) | bytes[4 * i];
    }
    return pixels;
}
