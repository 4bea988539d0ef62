#pragma once
// The scenes' confirm dialog as inline JSON: an info popup (canvas order 50) whose two buttons hide
// its panel, as the shipped one's do.

namespace gametest {

constexpr const char* kConfirmPopup = R"({"name": "Popup", "components": [
  {"type": "UI.RectTransform"}, {"type": "UI.Canvas", "sortingOrder": 50},
  {"type": "UI.UIElementGroup", "startVisible": false},
  {"type": "InfoPopup", "uieg": "Popup", "title": "Popup/Window/Title", "description": "Popup/Window/Text",
   "confirmBtn": "Popup/Window/Confirm", "cancelBtn": "Popup/Window/Cancel"}],
  "children": [{"name": "Window", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
    {"type": "UI.UIElement", "startVisible": false, "useUnscaledTime": true}],
    "children": [
      {"name": "Title", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
      {"name": "Text", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
      {"name": "Confirm", "components": [{"type": "UI.RectTransform"}, {"type": "NorvoKit.UI.QButton",
        "onClick": [{"target": "Popup", "component": "UI.UIElementGroup", "method": "Hide"}]}]},
      {"name": "Cancel", "components": [{"type": "UI.RectTransform"}, {"type": "NorvoKit.UI.QButton",
        "onClick": [{"target": "Popup", "component": "UI.UIElementGroup", "method": "Hide"}]}]}]}]})";

}  // namespace gametest
