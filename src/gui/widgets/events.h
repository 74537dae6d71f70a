// The one event queue of the program: what windows, controls, menus, keys, drops and timers
// report, handed out in order on the main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class EventKind { None, Control, Menu, Size, Close, Drop, Key, Custom };

// Keys a window can ask to receive as Key events (see AddKeyShortcut). KeyCopy stands for the
// desktop's copy keys (Ctrl+C and its kin). The file list reports Delete as a Key event of its
// window by itself.
enum KeyCode : int { KeyReturn = 1, KeyEscape = 2, KeyF1 = 3, KeyDelete = 4, KeyCopy = 5 };

struct Event {
  EventKind kind = EventKind::None;
  int window = -1;
  int id = -1;  // control id, menu item id, key code or custom event number
  // Drop: the dropped native paths, one per entry (a name may hold any byte but NUL, a line
  // feed included, so they are never joined into one text).
  std::vector<std::string> paths;
};

// Blocks until an event is queued, running the toolkit's loop meanwhile.
Event WaitEvent();
// Returns the next event if one is queued, after letting the toolkit handle pending input.
std::optional<Event> PollEvent();
// Puts an event at the end of the queue. Any thread.
void PostEvent(const Event& event);
// Main thread: puts an event at the end of the queue once the toolkit has had its turn (repaints,
// input), so that a long task done one step per event leaves the window answering in between.
void PostEventAfterPendingWork(const Event& event);
// Puts an event back at the front of the queue, so it is the next one WaitEvent returns.
void PushBackEvent(const Event& event);
// SIGTERM and SIGHUP (a logout, "kill") no longer end the process at once: each queues `event`
// for the main loop instead, so the program can end as a quit would. Call after Initialise.
bool PostEventOnTerminationSignals(const Event& event);
// Lets the toolkit handle what is pending (repaints, input) without taking events.
void ProcessPendingWork();

// Posts a Custom event `eventId` of `window` every `intervalMs` milliseconds until stopped.
void StartRepeatingEvent(int window, int eventId, int intervalMs);
void StopRepeatingEvent(int window, int eventId);

}  // namespace platform
