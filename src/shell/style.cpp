#include "shell/style.h"

#include <QtGlobal>

// The sheet's images live in style.qrc. The library is static, so its
// resources are registered by hand; at load time, before any sheet is set.
static int register_style_resources() {
    Q_INIT_RESOURCE(style);
    return 0;
}
[[maybe_unused]] static const int style_resources_registered = register_style_resources();

namespace lumistrip {

// Later rules win over earlier ones of equal weight. The settings window gives
// the object names (#titleBar, #closeButton, #greenButton, ...). The last five
// rules make the look render whole: a slider tall enough for its 20 px handle,
// an arrow in the combo boxes' drop-down, and a visible separator and check
// indicators (checked or not) in the tray menu, in the sheet's own colours.
const char* const ORVELLE_STYLESHEET = R"(
QDialog, QWidget {
    font-family: 'Bungee', 'Segoe UI', sans-serif;
    background-color: #100C2A;
    color: #E0E0E0;
}
QMessageBox {
    background-color: #1a163a;
}
QMessageBox QLabel {
    color: #E0E0E0; font-family: 'Segoe UI';
}
#titleBar {
    background-color: #1a163a;
}
#titleBar QLabel {
    font-size: 11pt; color: #9F5DFF;
}
#titleBar QPushButton {
    background: transparent; border: none; font-size: 14pt; color: #E0E0E0;
    min-height: 0px; padding: 5px; margin: 0; border-bottom: none;
}
#titleBar QPushButton:hover {
    background-color: #4C566A;
}
#closeButton:hover {
    background-color: #E81123;
}
QMenu {
    background-color: #100C2A; border: 1px solid #9F5DFF;
}
QMenu::item {
    color: #E0E0E0; padding: 5px 25px 5px 20px;
}
QMenu::item:selected {
    background-color: #9F5DFF;
}
QTabWidget::pane {
    border: 2px solid #4C566A; border-radius: 10px; border-top-left-radius: 0px; padding: 10px;
}
QTabBar::tab {
    font-family: 'Bungee'; background: #434C5E; color: #E0E0E0;
    border: 2px solid #100C2A; border-bottom: none; border-top-left-radius: 8px;
    border-top-right-radius: 8px; padding: 8px 16px; margin-right: 2px;
}
QTabBar::tab:hover {
    background: #4C566A;
}
QTabBar::tab:selected {
    background: #9F5DFF; color: white;
}
QGroupBox {
    font-family: 'Bungee'; color: #9F5DFF; font-size: 10pt;
    border: none; margin-top: 10px; padding-top: 10px;
}
QLabel, QCheckBox {
    color: #D8DEE9; font-size: 10pt; background: transparent;
}
#clarificationLabel {
    color: #88C0D0; font-size: 8pt; font-family: 'Segoe UI';
}
QCheckBox::indicator {
    width: 15px; height: 15px; border: 2px solid #9F5DFF; border-radius: 4px;
}
QCheckBox::indicator:checked {
    background-color: #00FF7F; border: 2px solid #00FF7F;
}
QPushButton {
    font-family: 'Bungee'; font-size: 10pt; color: white;
    text-transform: uppercase; letter-spacing: 1px;
    padding: 10px 20px 8px 20px; margin: 5px;
    border: 2px solid black; border-radius: 8px;
    background-color: #9F5DFF; border-bottom: 6px solid #6C3DB8;
    min-height: 26px;
}
QPushButton:hover {
    padding-top: 12px; border-bottom-width: 4px;
}
QPushButton:pressed {
    padding-top: 14px; border-bottom-width: 2px;
}
#greenButton {
    background-color: #00D85E; border-bottom-color: #008C3D;
}
#yellowButton {
    background-color: #FFBD21; border-bottom-color: #AE6A06;
}
QComboBox {
    background-color: #434C5E; color: #ECEFF4; border: 1px solid #4C566A;
    padding: 8px; border-radius: 5px;
}
QComboBox::drop-down {
    border: none; width: 20px;
}
QComboBox QAbstractItemView {
    background-color: #3B4252; color: #ECEFF4; selection-background-color: #9F5DFF;
}
QSlider::groove:horizontal {
    border: 1px solid #4C566A; height: 6px; background: #3B4252; margin: 2px 0; border-radius: 3px;
}
QSlider::handle:horizontal {
    background: #00FF7F; border: 2px solid black; width: 16px; height: 16px; margin: -7px 0; border-radius: 10px;
}
QSlider:horizontal {
    min-height: 22px;
}
QComboBox::down-arrow {
    image: url(:/lumistrip/drop-down-arrow.png); width: 12px; height: 8px;
}
QMenu::separator {
    height: 1px; background: #4C566A; margin: 4px 10px;
}
QMenu::indicator {
    width: 11px; height: 11px; border: 2px solid #9F5DFF; border-radius: 3px; margin-left: 4px;
}
QMenu::indicator:checked {
    background-color: #00FF7F; border: 2px solid #00FF7F;
}
QSlider::handle:horizontal:disabled {
    background: #4C566A;
}
)";

}  // namespace lumistrip
