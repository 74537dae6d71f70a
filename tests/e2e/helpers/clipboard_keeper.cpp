// A minimal clipboard manager for the end-to-end tests: owns CLIPBOARD_MANAGER, and when a
// program that quits asks it to save the clipboard (SAVE_TARGETS), fetches the text as UTF-8,
// answers, then serves that text as the new clipboard owner. Prints "ready" once it owns the
// manager selection; ends after `seconds` (first argument, default 60).
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// The connection and the unmapped 1x1 window are shared by Atom, Notify and main; main sets both
// before either helper runs, and the window is both the selection owner and the place where
// fetched clipboard text lands.
xcb_connection_t* g_connection = nullptr;
xcb_window_t g_window = 0;

// Interns the name, creating the atom if missing (only_if_exists is 0), and blocks for the
// server's reply; a failed request gives XCB_ATOM_NONE instead of reading through a null reply.
xcb_atom_t Atom(const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      g_connection, xcb_intern_atom(g_connection, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// Answers one selection request with a SelectionNotify echoing its time, selection and target; a
// property of XCB_ATOM_NONE tells the requestor the conversion was refused. It flushes at once, so
// the requestor is not kept waiting while the loop sleeps.
void Notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = property;
  // With an empty event mask, X delivers a sent event to the client that created the destination
  // window, so the requestor gets it whatever events it selected.
  xcb_send_event(g_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&notify));
  xcb_flush(g_connection);
}

}  // namespace

int main(int argc, char** argv) {
  // std::atoi gives 0 for text that is not a number, and then the deadline equals the start time,
  // so the loop never runs.
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  g_connection = xcb_connect(nullptr, nullptr);
  // xcb_connect reports failure through the connection's error state, not a null pointer, so the
  // state is what gets checked.
  if (xcb_connection_has_error(g_connection))
    return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(g_connection)).data;
  g_window = xcb_generate_id(g_connection);
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(g_connection, XCB_COPY_FROM_PARENT, g_window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t manager = Atom("CLIPBOARD_MANAGER");
  const xcb_atom_t saveTargets = Atom("SAVE_TARGETS");
  const xcb_atom_t clipboard = Atom("CLIPBOARD");
  const xcb_atom_t utf8 = Atom("UTF8_STRING");
  const xcb_atom_t targets = Atom("TARGETS");
  const xcb_atom_t kept = Atom("SUMVANE_TEST_KEPT");
  // Owning CLIPBOARD_MANAGER is what makes a quitting program send its SAVE_TARGETS request here.
  // The flush puts the request on the wire before "ready" is printed, but whether ownership was
  // granted is not checked.
  xcb_set_selection_owner(g_connection, g_window, manager, XCB_CURRENT_TIME);
  xcb_flush(g_connection);
  std::printf("ready\n");
  std::fflush(stdout);

  std::string text;
  bool haveText = false;
  // The SAVE_TARGETS request is kept so it can be answered only after the clipboard's text has
  // arrived. Saving is true only while that conversion is outstanding.
  xcb_selection_request_event_t pendingSave{};
  bool saving = false;
  const time_t end = time(nullptr) + seconds;
  while (time(nullptr) < end) {
    // Polling, not waiting, lets the deadline be checked. When idle, the loop sleeps 10 ms
    // (10,000,000 ns) per pass.
    xcb_generic_event_t* event = xcb_poll_for_event(g_connection);
    if (event == nullptr) {
      if (xcb_connection_has_error(g_connection))
        return 1;
      struct timespec pause = {0, 10000000};
      nanosleep(&pause, nullptr);
      continue;
    }
    // Masking with 0x7f drops the bit the server sets on events sent with SendEvent, so forwarded
    // requests are recognised too.
    const int type = event->response_type & 0x7f;
    if (type == XCB_SELECTION_REQUEST) {
      const auto& request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
      // Asks the current CLIPBOARD owner, the program that is quitting, to write its text as
      // UTF8_STRING into the kept property on this window. The answer comes back as a
      // SelectionNotify, and that program must still be alive to give it.
      if (request.selection == manager && request.target == saveTargets) {
        pendingSave = request;
        saving = true;
        xcb_convert_selection(g_connection, g_window, clipboard, utf8, kept, XCB_CURRENT_TIME);
        xcb_flush(g_connection);
      } else if (request.selection == clipboard && haveText && request.target == utf8) {
        xcb_change_property(g_connection, XCB_PROP_MODE_REPLACE, request.requestor,
                            request.property, utf8, 8, text.size(), text.data());
        Notify(request, request.property);
      } else if (request.selection == clipboard && haveText && request.target == targets) {
        const xcb_atom_t offered[] = {targets, utf8};
        xcb_change_property(g_connection, XCB_PROP_MODE_REPLACE, request.requestor,
                            request.property, XCB_ATOM_ATOM, 32, 2, offered);
        Notify(request, request.property);
      } else {
        // Everything else is refused, including clipboard requests before any text has been kept.
        Notify(request, XCB_ATOM_NONE);
      }
    } else if (type == XCB_SELECTION_NOTIFY && saving) {
      const auto& notify = *reinterpret_cast<xcb_selection_notify_event_t*>(event);
      if (notify.property != XCB_ATOM_NONE) {
        // Delete is 1, so the kept property is removed once read. long_length counts 4-byte units,
        // so 1 << 24 lets up to 64 MiB come in one reply.
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(g_connection,
                                   xcb_get_property(g_connection, 1, g_window, kept,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
                                   nullptr);
        if (reply != nullptr) {
          // For 8-bit data, the value length in bytes equals the number of characters copied.
          text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                      static_cast<size_t>(xcb_get_property_value_length(reply)));
          haveText = true;
          std::free(reply);
        }
      }
      // Saving is cleared whether or not text arrived, so a later SelectionNotify is ignored.
      saving = false;
      // haveText can still be true from an earlier save. In that case a failed conversion
      // re-claims CLIPBOARD with the older text.
      if (haveText) {
        xcb_set_selection_owner(g_connection, g_window, clipboard, XCB_CURRENT_TIME);
        std::printf("kept %zu bytes\n", text.size());
        std::fflush(stdout);
      }
      // The answer goes out whether or not text was kept. A requestor that named no property gets
      // the SAVE_TARGETS atom as property, which still reads as success, so the quitting program
      // is not left waiting.
      Notify(pendingSave,
             pendingSave.property != XCB_ATOM_NONE ? pendingSave.property : saveTargets);
    }
    // Events from xcb are malloc'd and owned by the caller.
    std::free(event);
  }
  return 0;
}
