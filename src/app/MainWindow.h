#pragma once
// The window's core: composition root and input routing. This header is the
// contract between the core (which implements it) and the Qt window (which
// forwards its events here and implements the hosts it is given).

#include <memory>
#include <string>
#include <vector>

#include "app/WindowMessages.h"

namespace tessarine {

class AboutDialog;
class Canvas;
class Clipboard;
class ColorDialog;
class FileDialog;
class MainWindowHost;
class Notes;
class PopupMenus;
class QuestionDialog;
class SettingsStore;
class Shell;
class SoundDevice;
class TickSource;
class TimeSource;
class WidgetHost;

// Everything the window core reaches the outside through. The real window
// object implements the hosts; tests pass fakes.
struct MainWindowServices {
  WidgetHost* widgetHost = nullptr;   // the real window as widget host (also the panel host)
  MainWindowHost* windowHost = nullptr;
  Notes* notes = nullptr;
  QuestionDialog* questions = nullptr;
  FileDialog* fileDialogs = nullptr;
  ColorDialog* colorDialog = nullptr;
  Clipboard* clipboard = nullptr;
  SettingsStore* settings = nullptr;
  Shell* shell = nullptr;
  PopupMenus* menus = nullptr;
  AboutDialog* about = nullptr;
  TickSource* ticks = nullptr;
  TimeSource* timeSource = nullptr;
  SoundDevice* device = nullptr;     // null: no audio device could be opened
  std::string programPath;           // for the desktop file association
  std::string dataHome;              // XDG data folder for the association files
};

// Mouse message kinds the window forwards.
enum class MouseMessage { LeftDown, LeftDoubleClick, LeftUp, Move, RightDown };

// The public face of the window core that the Qt window drives. Everything
// runs on the GUI thread. (Members and private helpers are the core's own.)
//
//   explicit MainWindow(const MainWindowServices& services);
//   // The creation sequence; args are the command-line arguments after the
//   // program name (an optional setup file). False: creation failed.
//   bool Create(const std::vector<std::string>& args);
//   void Paint(Canvas& canvas);                       // paint handler
//   void OnMouse(MouseMessage message, int x, int y);  // client coordinates
//   bool PreTranslateKey(const KeyMessage& key);       // true = consumed
//   void OnTick();                                     // TickSink
//   bool OnClose();            // true: the window may be destroyed now
//   void OnDestroy();          // stops the ticks
//   void OnDropFiles(const std::vector<std::string>& paths);
//   void OnSoundListSelectionChanged();
//   // Child fields report here: EventChildClick, EventEditChange, EventEditDone.
//   void RouteMouse(int code, int x, int y, int id);
//   void ToggleColorEditor(); void RandomizeColorScheme();
//   void RandomBaseColor(); void PickBaseColor();

}  // namespace tessarine
