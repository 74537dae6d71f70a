/*
 * Builds and runs the About window, modal over the main window. ShowAboutWindow opens it, disables
 * the main window and lays out the logo, title, credits and OK. HandleAboutWindowEvent destroys it
 * and enables the main window again on OK or the close box, so each opening needs that event for
 * the main window to come back.
 */
#include "dialogs/about.h"

#include "language/string_table.h"
#include "state/ids.h"
#include "state/product_info.h"
#include "widgets/accessibility.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/window.h"

std::u16string ComposeAboutText() {
  return std::u16string(u"v") + kProductVersion + u" (x64)\n\n" + LookupText(u"tAboutCODE") +
         u"\n" + kAuthorName + u" <" + kContactAddress + u">\n\n" + kRightsLine + u"\n" +
         kCompanyName + u"\n\n" + kWebAddress + u"\n";
}

void ShowAboutWindow() {
  using platform::ControlKind;
  const std::u16string text = ComposeAboutText();
  // When the window cannot open, nothing has been disabled yet, so returning leaves the main
  // window usable.
  if (!platform::OpenWindow(AboutWindow, {LookupText(u"tAboutTITLE"),
                                          {228, 172, 600, 250},
                                          platform::WindowCentredOnOwner,
                                          MainWindow})) {
    return;
  }
  // Disabled only once the window has opened; HandleAboutWindowEvent turns it back on.
  platform::SetWindowEnabled(MainWindow, false);
  platform::CreateControl(AboutWindow, AboutLogo, ControlKind::ImageView, {5, 5, 128, 128});
  platform::SetControlImage(AboutWindow, AboutLogo, ImageLogo);
  // The title beside it already says whose logo it is.
  platform::SetControlDecorative(AboutWindow, AboutLogo);
  platform::SetWindowAccessibleRole(AboutWindow, platform::WindowRole::Dialog);
  platform::CreateControl(AboutWindow, AboutTitle, ControlKind::Label, {150, 10, 445, 45},
                          kProductName);
  platform::SetControlFont(AboutWindow, AboutTitle, FontAboutTitle);
  platform::CreateControl(AboutWindow, AboutText, ControlKind::Label, {150, 55, 445, 160}, text);
  platform::SetControlFont(AboutWindow, AboutText, FontNormal);
  // OK is placed by the real client width, 105 from the right edge: a 100-wide button with a
  // 5-pixel margin. For example, a 600-wide client area puts it at x 495.
  const int okX = platform::WindowClientSize(AboutWindow).width - 105;
  platform::CreateControl(AboutWindow, AboutOkButton, ControlKind::Button, {okX, 220, 100, 25},
                          LookupText(u"tGenOK"));
  platform::ShowWindow(AboutWindow);
  // OK is the one control, so the focus starts there with its mark showing: Return and Space
  // close the window, as the mark promises.
  platform::SetKeyboardFocus(AboutWindow, AboutOkButton);
}

void HandleAboutWindowEvent(const platform::Event& event) {
  const bool closes = (event.kind == platform::EventKind::Control && event.id == AboutOkButton) ||
                      event.kind == platform::EventKind::Close;
  if (!closes)
    return;
  platform::DestroyWindow(AboutWindow);
  platform::SetWindowEnabled(MainWindow, true);
}
