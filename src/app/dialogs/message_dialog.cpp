#include "dialogs/message_dialog.h"

#include <algorithm>
#include <deque>

#include "image/geometry.h"
#include "language/string_table.h"
#include "state/app_state.h"
#include "state/ids.h"
#include "widgets/accessibility.h"
#include "widgets/clipboard.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/fonts.h"
#include "widgets/images.h"
#include "widgets/menus.h"
#include "widgets/toolkit.h"
#include "widgets/window.h"

namespace {

constexpr int64_t kWhite = 0xFFFFFF;
constexpr int64_t kBlack = 0;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;
constexpr int kBandHeight = 35;

MessageDialogStandIn g_standIn;

struct Captions {
  bool twoButtons = false;
  std::u16string first;   // the negative answer
  std::u16string second;  // the affirmative answer
};

Captions SplitCaptions(const std::u16string& buttons) {
  const size_t bar = buttons.find(u'|');
  if (bar == std::u16string::npos)
    return {false, buttons, {}};
  const size_t secondEnd = buttons.find(u'|', bar + 1);
  return {true, buttons.substr(0, bar), buttons.substr(bar + 1, secondEnd - (bar + 1))};
}

// The tab stop that lines up what follows the first tab of every line: just past the widest
// text before a tab. 0 when no line has a tab.
int TabStopFor(const std::u16string& shownText, int font) {
  constexpr int kGap = 12;
  int widest = -1;
  size_t lineStart = 0;
  while (lineStart <= shownText.size()) {
    size_t lineEnd = shownText.find(u'\n', lineStart);
    if (lineEnd == std::u16string::npos)
      lineEnd = shownText.size();
    const size_t tab = shownText.find(u'\t', lineStart);
    if (tab < lineEnd) {
      widest = std::max(
          widest, platform::TextPixelWidth(font, shownText.substr(lineStart, tab - lineStart)));
    }
    lineStart = lineEnd + 1;
  }
  return widest < 0 ? 0 : widest + kGap;
}

// What a message window is to a screen reader, told by its image: the role of the window and
// the name of the image.
struct MessageMeaning {
  int64_t image;
  platform::WindowRole role;
  const char16_t* imageNameKey;
};
constexpr MessageMeaning kMeanings[] = {
    {ImageBulb, platform::WindowRole::Dialog, u"tAccINFORMATION"},
    {ImageWarning, platform::WindowRole::Alert, u"tAccWARNING"},
    {ImageQuestion, platform::WindowRole::Alert, u"tAccQUESTION"},
};

const MessageMeaning* MeaningOf(int64_t image) {
  for (const MessageMeaning& meaning : kMeanings) {
    if (meaning.image == image)
      return &meaning;
  }
  return nullptr;
}

// The button that has the focus as the window opens: the affirmative one. Return presses the
// focused button, so what Return does is always what the focus mark shows; with the focus on
// no button, Return gives the affirmative answer.
// (When only the right button is shown, it takes the focus whatever it means.)
int ReturnButton(bool hasSecondButton) {
  return hasSecondButton && AppState.DialogYesFirst == 1 ? DialogSecondButton : DialogRightButton;
}

// Builds the dialog window; false when the window cannot be created.
bool BuildDialogWindow(const MessageDialogSpec& spec, const std::u16string& text,
                       int& returnButton) {
  using namespace platform;
  const bool hasImage = spec.Image != -1 && HasImage(static_cast<int>(spec.Image));
  const Captions captions = SplitCaptions(spec.Buttons);
  const MessageDialogLayout layout = LayOutMessageDialog(
      spec, hasImage ? std::optional(ImageSize(static_cast<int>(spec.Image))) : std::nullopt,
      captions.twoButtons);

  WindowSpec window{
      spec.Title,
      {static_cast<int>(spec.X), static_cast<int>(spec.Y), layout.width, layout.height},
      WindowCentredOnOwner,
      MainWindow};
  if (!OpenWindow(MessageWindow, window))
    return false;
  SetWindowBackground(MessageWindow, spec.WindowColor);

  const MessageMeaning* meaning = MeaningOf(spec.Image);
  const std::u16string shownText = ExpandLineBreaks(text);
  // A question waits for an answer: an alert; a notice is a plain dialog. Either reads its text.
  SetWindowAccessibleRole(MessageWindow,
                          meaning != nullptr    ? meaning->role
                          : captions.twoButtons ? WindowRole::Alert
                                                : WindowRole::Dialog,
                          shownText);
  if (layout.hasImage) {
    CreateControl(MessageWindow, DialogImage, ControlKind::ImageView, layout.image);
    SetControlImage(MessageWindow, DialogImage, static_cast<int>(spec.Image));
    if (meaning != nullptr)
      SetControlAccessibleName(MessageWindow, DialogImage, LookupText(meaning->imageNameKey));
    else
      SetControlDecorative(MessageWindow, DialogImage);
  }
  CreateControl(MessageWindow, DialogText, ControlKind::Label, layout.text, shownText);
  SetLabelAlignment(MessageWindow, DialogText, spec.TextFlags);
  if (spec.Font != -1)
    SetControlFont(MessageWindow, DialogText, static_cast<int>(spec.Font));
  SetLabelTabStop(MessageWindow, DialogText, TabStopFor(shownText, static_cast<int>(spec.Font)));
  SetControlColours(MessageWindow, DialogText, spec.WindowColor, spec.TextColor);

  if (layout.hasStrip) {
    CreateControl(MessageWindow, DialogStrip, ControlKind::Label, layout.strip);
    SetControlColours(MessageWindow, DialogStrip, spec.BarColor, kDefaultColour);
    SetControlDecorative(MessageWindow, DialogStrip);
  }

  const bool yesFirst = AppState.DialogYesFirst == 1;
  if (layout.hasSecondButton) {
    CreateControl(MessageWindow, DialogSecondButton, ControlKind::Button, layout.secondButton,
                  yesFirst ? captions.second : captions.first);
  }
  const std::u16string rightCaption =
      !captions.twoButtons ? captions.first : (yesFirst ? captions.first : captions.second);
  CreateControl(MessageWindow, DialogRightButton, ControlKind::Button, layout.rightButton,
                rightCaption);

  AddKeyShortcut(MessageWindow, KeyEscape);
  AddKeyShortcut(MessageWindow, KeyReturn);
  AddKeyShortcut(MessageWindow, KeyCopy);
  returnButton = ReturnButton(layout.hasSecondButton);
  return true;
}

// The answer an event of the dialog window gives, or -1 for an event that answers nothing. The
// one button of a dialog with one caption is its OK: it answers 1, clicked or pressed with Return.
int AnswerFor(const platform::Event& event, bool twoCaptions) {
  using platform::EventKind;
  const int rightAnswer = twoCaptions && AppState.DialogYesFirst == 1 ? 0 : 1;
  switch (event.kind) {
    case EventKind::Control:
      if (event.id == DialogRightButton)
        return rightAnswer;
      if (event.id == DialogSecondButton)
        return 1 - rightAnswer;
      return -1;
    case EventKind::Key:
      if (event.id == platform::KeyReturn)
        return 1;
      if (event.id == platform::KeyEscape)
        return 0;
      return -1;
    case EventKind::Close:
      return 0;
    default:
      return -1;
  }
}

// Events that must outlive the dialog: the end of a job or of the help viewer, a request to
// end the program, and the main window's last size.
bool KeepForMainLoop(const platform::Event& event) {
  return event.window == MainWindow &&
         (event.kind == platform::EventKind::Custom || event.kind == platform::EventKind::Size);
}

}  // namespace

void InitDialogPresets() {
  const auto preset = [](int64_t height, int64_t textColour, int64_t image, uint8_t align) {
    MessageDialogSpec spec;
    spec.Width = 440;
    spec.Height = height;
    spec.WindowColor = kWhite;
    spec.TextFlags = 0;
    spec.TextColor = textColour;
    spec.Font = FontDialog;
    spec.Image = image;
    spec.BarStyle = 3;
    spec.BarColor = AppState.ButtonFaceColour;
    spec.ButtonAlign = align;
    return spec;
  };
  AppState.NoticePreset = preset(160, -1, ImageBulb, 0);
  AppState.WarningPreset = preset(120, kBlack, ImageWarning, 1);
  AppState.QuestionPreset = preset(120, -1, ImageQuestion, 1);
}

void UpdatePresetTexts() {
  const std::u16string title = LookupText(u"tGenMESSAGE");
  const std::u16string noYes = LookupText(u"tGenNO") + u"|" + LookupText(u"tGenYES");
  AppState.NoticePreset.Title = title;
  AppState.WarningPreset.Title = title;
  AppState.QuestionPreset.Title = title;
  AppState.NoticePreset.Buttons = LookupText(u"tGenOK");
  AppState.WarningPreset.Buttons = noYes;
  AppState.QuestionPreset.Buttons = noYes;
}

std::u16string ExpandLineBreaks(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size() && (text[i + 1] == u'n' || text[i + 1] == u'N')) {
      out.push_back(u'\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

int ShowMessageDialog(const MessageDialogSpec& spec, const std::u16string& text) {
  if (g_standIn.answer != nullptr) {
    if (const std::optional<int> answer = g_standIn.answer(spec, text))
      return *answer;
  }

  platform::SetWindowEnabled(MainWindow, false);
  int returnButton = DialogRightButton;
  if (!BuildDialogWindow(spec, text, returnButton)) {
    // Escape's answer leaves every caller's state as it was.
    platform::SetWindowEnabled(MainWindow, true);
    return 0;
  }
  platform::ShowWindow(MessageWindow);
  platform::SetKeyboardFocus(MessageWindow, returnButton);
  if (g_standIn.opened != nullptr)
    g_standIn.opened();

  const bool twoCaptions = SplitCaptions(spec.Buttons).twoButtons;
  std::vector<platform::Event> kept;
  int answer = -1;
  while (answer < 0) {
    const platform::Event event = platform::WaitEvent();
    if (event.window == MessageWindow) {
      // The copy keys put the message on the clipboard, as a user may want it in a report.
      if (event.kind == platform::EventKind::Key && event.id == platform::KeyCopy)
        platform::SetClipboardText(ExpandLineBreaks(text));
      answer = AnswerFor(event, twoCaptions);
    } else if (KeepForMainLoop(event)) {
      kept.push_back(event);
      // Asked to end: the question closes with its cautious answer, and the main loop ends.
      if (event.kind == platform::EventKind::Custom && event.id == EventTerminateRequested)
        answer = 0;
    }
  }

  platform::DestroyWindow(MessageWindow);
  platform::SetWindowEnabled(MainWindow, true);
  // Hand the kept events back in their order, ahead of anything queued meanwhile.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it)
    platform::PushBackEvent(*it);
  return answer;
}

void ShowWarningNotice(const std::u16string& text, std::optional<platform::Size> size) {
  MessageDialogSpec warning = AppState.NoticePreset;
  warning.Image = ImageWarning;
  warning.TextColor = 0;
  if (size) {
    warning.Width = size->width;
    warning.Height = size->height;
  }
  ShowMessageDialog(warning, text);
}

void SetMessageDialogStandIn(const MessageDialogStandIn& standIn) {
  g_standIn = standIn;
}

MessageDialogLayout LayOutMessageDialog(const MessageDialogSpec& spec,
                                        std::optional<platform::Size> image, bool twoButtons) {
  MessageDialogLayout layout;
  layout.width = static_cast<int>(spec.Width);
  layout.height = static_cast<int>(spec.Height);
  // A taller image makes the dialog taller, never the other way round.
  if (image && image->height + 9 >= layout.height)
    layout.height = image->height + 10;
  const int width = layout.width;
  const int height = layout.height;
  layout.hasImage = image.has_value();
  if (image)
    layout.image = {5, 5, image->width, image->height};
  const int textX = image ? image->width + 10 : 5;
  layout.text = {textX, 5, width - textX - 5, height - 40};
  // The strip's top edge is always 35 above the bottom; x, width and thickness by style.
  const int stripY = height - kBandHeight;
  switch (spec.BarStyle) {
    case 1:
      layout.strip = {textX, stripY, width - textX - 5, 1};
      break;
    case 2:
      layout.strip = {0, stripY, width, 1};
      break;
    case 3:
      layout.strip = {0, stripY, width, kBandHeight};
      break;
    default:
      break;
  }
  layout.hasStrip = spec.BarStyle >= 1 && spec.BarStyle <= 3;
  const int buttonY = height - 30;
  layout.hasSecondButton = twoButtons && (spec.ButtonAlign == 0 || spec.ButtonAlign == 1);
  if (layout.hasSecondButton) {
    const int x = spec.ButtonAlign == 0 ? textX : width - 190;
    layout.secondButton = {x, buttonY, kButtonWidth, kButtonHeight};
  }
  layout.rightButton = {width - 95, buttonY, kButtonWidth, kButtonHeight};
  return layout;
}
