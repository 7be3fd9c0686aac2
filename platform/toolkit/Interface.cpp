// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/Interface.h"

#include <pugixml.hpp>

#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/toolkit/ActivityIndicator.h"
#include "platform/toolkit/Button.h"
#include "platform/media/Image.h"
#include "platform/toolkit/ImageView.h"
#include "platform/core/OutsideFile.h"
#include "platform/toolkit/Label.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/SegmentedControl.h"
#include "platform/toolkit/Slider.h"
#include "platform/toolkit/TextField.h"

namespace kit {

// Builds views from interface XML and binds them to their owner's outlets and actions.
// loadInterface reads the file and parseInterface runs a Loader over the text; build() makes one
// view an element, guided by the table in elements(), and recurses into the children, filling
// m_out as it goes. The first mistake ends the load: fail() throws a Refusal with its line and
// column, and parseInterface returns it as an Error. Outlets are set while the tree is being
// built, so a refused file may already have filled some.
Control Interface::firstSender(const std::string& action) const {
  for (const auto& w : wiring)
    if (w.action == action) return w.control;
  return {};
}

// Knows an element by its id and by its outlet name alike; an unknown name gives an empty View.
View Interface::find(const std::string& name) const {
  auto it = named.find(name);
  return it == named.end() ? View{} : it->second;
}

namespace {

// Accepted on every element that build() handles. Most are read by look(), the rest by build()
// itself.
const std::set<std::string>& commonAttributes() {
  static const std::set<std::string> a{"id", "outlet", "frame", "hidden", "background", "corner-radius", "border-width",
                                       "border-color", "style", "interaction", "resize"};
  return a;
}

// The outermost element is level 1, so level 64 is still built and level 65 refused.
constexpr int kMaxNesting = 64;
// The app's own file is about 13 KB; a file a hundred times larger is no interface of ours.
constexpr std::uintmax_t kMaxInterfaceFileBytes = 4u << 20;

// The loader's first refusal, unwinding the element tree to parseInterface, which returns it; it never
// leaves this file.
struct Refusal {
  Error error;
};

// Good for one run: run() moves m_out away at its end. The text and the bindings are borrowed, so
// both must outlive the loader.
class Loader {
 public:
  Loader(std::string_view xml, std::string fileName, const InterfaceBindings& b)
      : m_xml(xml), m_file(std::move(fileName)), m_b(b) {}

  Interface run() {
    pugi::xml_document doc;
    // Naming the encoding turns off detection and conversion, so the offsets pugixml reports count
    // bytes of m_xml, which fail() relies on.
    auto result = doc.load_buffer(m_xml.data(), m_xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) fail(static_cast<std::ptrdiff_t>(result.offset), std::string("malformed XML: ") + result.description());
    pugi::xml_node root = doc.document_element();
    if (!root || std::string_view(root.name()) != "interface") fail(root ? root.offset_debug() : 0, "the root element must be <interface>");
    for (auto attr : root.attributes()) fail(root.offset_debug(), std::string("unknown attribute '") + attr.name() + "' on <interface>");
    // pugixml accepts text after the root element; a truncated or concatenated file is refused here.
    for (auto n = root.next_sibling(); n; n = n.next_sibling())
      if (n.type() == pugi::node_element || n.type() == pugi::node_pcdata)
        fail(n.offset_debug(), "unexpected content after </interface>");

    bool haveScreen = false;
    for (auto child : root.children()) {
      if (child.type() != pugi::node_element) continue;
      std::string_view name = child.name();
      if (name == "screen") {
        if (haveScreen) fail(child.offset_debug(), "a second <screen>");
        haveScreen = true;
        for (auto attr : child.attributes())
          if (std::string_view(attr.name()) != "background")
            fail(child.offset_debug(), std::string("unknown attribute '") + attr.name() + "' on <screen>");
        // The screen itself does not go through build(): it takes no frame, id or outlet, and its
        // size is fixed.
        m_out.screen = View::make(kScreenBounds);
        if (auto bg = child.attribute("background")) m_out.screen.setBackgroundColor(color(child, bg.value()));
        for (auto w : child.children()) {
          if (w.type() != pugi::node_element) continue;
          View v = build(w);
          // Top-level views are listed in file order; they are not added to m_out.screen here.
          m_out.screenViews.push_back(v);
        }
      } else if (name == "panel") {
        View v = build(child);
        v.node()->isPanel = true;
        m_out.panels.push_back(v);
        if (!child.attribute("outlet")) fail(child.offset_debug(), "a <panel> needs an outlet");
      } else {
        fail(child.offset_debug(), "unknown element <" + std::string(name) + "> (expected <screen> or <panel>)");
      }
    }
    if (!haveScreen) fail(root.offset_debug(), "no <screen> element");
    // Checked last, when every element has had its chance: an outlet the owner expects but the
    // file leaves out is refused here instead of staying unset.
    for (const auto& [field, setter] : m_b.outlets)
      if (!m_out.outlets.count(field)) fail(root.offset_debug(), "outlet '" + field + "' is not filled by any element");
    // Moved explicitly, since a member is not moved by a plain return.
    return std::move(m_out);
  }

 private:
  // One row an element kind: its name, the attributes it takes beyond the common ones, how to make its
  // view (a plain view when empty) and how to apply its own attributes to it.
  struct Element {
    std::string_view name;
    std::set<std::string> attributes;
    std::function<View(Loader&, pugi::xml_node, Rect)> make;
    std::function<void(Loader&, pugi::xml_node, View&)> apply;
  };
  static const std::vector<Element>& elements();
  // Null for an unknown name, which build() turns into a refusal.
  static const Element* elementNamed(std::string_view name) {
    for (const auto& e : elements())
      if (e.name == name) return &e;
    return nullptr;
  }

  // The attributes that every kind drawing text takes, with `extra`.
  static std::set<std::string> withText(std::set<std::string> extra) {
    // look() reads these on any element without asking its kind; leaving them out of a row is what
    // makes build() refuse them there.
    extra.insert({"text", "font", "font-size", "bold", "color", "align", "lines"});
    return extra;
  }
  std::vector<std::string> segments(pugi::xml_node n) const {
    std::vector<std::string> titles;
    std::string s = n.attribute("segments").value();
    std::size_t start = 0;
    // "A|B" gives A and B, "A||B" has an empty title in the middle, and "A|" ends with an empty
    // one. An empty or absent attribute gives no segments at all.
    while (!s.empty()) {
      auto bar = s.find('|', start);
      titles.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    return titles;
  }
  // An absent attribute reads as empty text, which is refused as no number, so callers test for
  // the attribute first.
  float numberAttribute(pugi::xml_node n, const char* attr) const { return number(n, attr, n.attribute(attr).value()); }

  // Turns a byte offset into a line and column, both from 1, and throws. Being noreturn, it may
  // end a function that has a value to return.
  [[noreturn]] void fail(std::ptrdiff_t offset, const std::string& message) const {
    int line = 1, column = 1;
    // A negative offset, as pugixml gives when it knows no position, becomes 0, and one past the
    // text is cut to its end.
    std::size_t end = std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)), m_xml.size());
    // An element's offset is that of its name: point at its '<'.
    if (end > 0 && m_xml[end - 1] == '<') --end;
    for (std::size_t i = 0; i < end; ++i) {
      if (m_xml[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw Refusal{Error{message, m_file, line, column}};
  }

  float number(pugi::xml_node n, const char* attr, std::string_view text) const {
    float v = 0;
    // from_chars ignores the locale and skips no spaces. It stops at the first character that does
    // not fit, so the test that it reached the end is what refuses "12px".
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size())
      fail(n.offset_debug(), std::string("attribute '") + attr + "' needs a number, not '" + std::string(text) + "'");
    return v;
  }

  // A count or an index (a label's lines, a selected segment): a whole number from `least` to `most`.
  int wholeNumber(pugi::xml_node n, const char* attr, int least, int most) const {
    const std::string_view text = n.attribute(attr).value();
    int v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // "1.5" stops at the point and is refused; a number too large for an int is reported through
    // ec.
    if (ec != std::errc() || ptr != text.data() + text.size() || v < least || v > most)
      fail(n.offset_debug(), std::string("attribute '") + attr + "' needs a whole number from " + std::to_string(least) +
                                 " to " + std::to_string(most) + ", not '" + std::string(text) + "'");
    return v;
  }

  // Takes exactly these two words; an empty or absent value is refused, so callers test for the
  // attribute first.
  bool boolean(pugi::xml_node n, const char* attr) const {
    std::string_view v = n.attribute(attr).value();
    if (v == "true") return true;
    if (v == "false") return false;
    fail(n.offset_debug(), std::string("attribute '") + attr + "' needs true or false, not '" + std::string(v) + "'");
  }

  Color color(pugi::xml_node n, std::string_view v) const {
    if (v == "clear") return Color::clearColor();
    // Reads the two hex digits at `at` as a part from 0 to 1: in "#ff8000", hex(1) is 255/255 = 1,
    // hex(3) is 128/255, about 0.5, and hex(5) is 0. With no fourth pair the alpha is 1.
    auto hex = [&](std::size_t at) {
      int x = 0;
      auto [ptr, ec] = std::from_chars(v.data() + at, v.data() + at + 2, x, 16);
      if (ec != std::errc() || ptr != v.data() + at + 2) fail(n.offset_debug(), "bad colour '" + std::string(v) + "'");
      return static_cast<float>(x) / 255.0f;
    };
    // The length is settled before any digit is read, which keeps hex() inside the text.
    if (v.size() != 7 && v.size() != 9) fail(n.offset_debug(), "bad colour '" + std::string(v) + "' (#rrggbb, #rrggbbaa or clear)");
    if (v[0] != '#') fail(n.offset_debug(), "bad colour '" + std::string(v) + "' (#rrggbb, #rrggbbaa or clear)");
    return Color{hex(1), hex(3), hex(5), v.size() == 9 ? hex(7) : 1.0f};
  }

  Rect frame(pugi::xml_node n) const {
    // The stream only splits at white space; each part then goes through number(), so "10px" is
    // refused and not read as 10.
    std::istringstream in(n.attribute("frame").value());
    std::string parts[4];
    float f[4];
    for (int i = 0; i < 4; ++i) {
      if (!(in >> parts[i])) fail(n.offset_debug(), "attribute 'frame' needs four numbers: x y width height");
      f[i] = number(n, "frame", parts[i]);
    }
    std::string extra;
    if (in >> extra) fail(n.offset_debug(), "attribute 'frame' needs four numbers: x y width height");
    // Zero sizes are allowed, and x and y may be negative.
    if (f[2] < 0 || f[3] < 0) fail(n.offset_debug(), "a frame's width and height cannot be negative");
    return makeRect(f[0], f[1], f[2], f[3]);
  }

  // Which parts of the view stretch when its superview changes size: "none", or some of "left" (the left
  // margin), "width", "right", "top", "height" and "bottom", each once.
  Autoresizing resize(pugi::xml_node n) const {
    std::istringstream in(n.attribute("resize").value());
    Autoresizing r;
    std::set<std::string> seen;
    std::string word;
    while (in >> word) {
      // insert reports false for a word already seen, so "left left" is refused.
      if (!seen.insert(word).second) fail(n.offset_debug(), "attribute 'resize' names '" + word + "' twice");
      if (word == "left") r.leftMargin = true;
      else if (word == "width") r.width = true;
      else if (word == "right") r.rightMargin = true;
      else if (word == "top") r.topMargin = true;
      else if (word == "height") r.height = true;
      else if (word == "bottom") r.bottomMargin = true;
      else if (word != "none")
        fail(n.offset_debug(), "attribute 'resize' takes none or left, width, right, top, height and bottom, not '" + word + "'");
    }
    // Tested after the loop so that "none left" and "left none" are refused alike.
    if (seen.count("none") && seen.size() > 1) fail(n.offset_debug(), "attribute 'resize' cannot be none and more");
    if (seen.empty()) fail(n.offset_debug(), "attribute 'resize' needs none or the parts that stretch");
    return r;
  }

  Image image(pugi::xml_node n, const char* attr) const {
    // A missing picture is drawn as nothing, as the platform does; it does not stop the app.
    return Image::named(n.attribute(attr).value());
  }

  // Returns a copy of the bound action, which the control then keeps for itself; a name missing
  // from the bindings is refused.
  Action action(pugi::xml_node n) const {
    std::string name = n.attribute("action").value();
    auto it = m_b.actions.find(name);
    if (it == m_b.actions.end()) fail(n.offset_debug(), "unknown action '" + name + "'");
    return it->second;
  }

  void look(pugi::xml_node n, View& v) const {
    // A reference into the node: an attribute that is present overwrites its field, and an absent
    // one leaves what the view was made with.
    Look& l = v.node()->look;
    if (auto a = n.attribute("font")) l.fontFamily = a.value();
    if (n.attribute("font-size")) l.fontSize = number(n, "font-size", n.attribute("font-size").value());
    if (n.attribute("bold")) l.bold = boolean(n, "bold");
    if (auto a = n.attribute("color")) l.textColor = color(n, a.value());
    if (auto a = n.attribute("align")) {
      std::string_view al = a.value();
      if (al == "left") l.alignment = TextAlignment::Left;
      else if (al == "center") l.alignment = TextAlignment::Center;
      else if (al == "right") l.alignment = TextAlignment::Right;
      else fail(n.offset_debug(), "attribute 'align' needs left, center or right");
    }
    if (n.attribute("lines")) l.numberOfLines = wholeNumber(n, "lines", 0, 1000);
    if (n.attribute("corner-radius")) l.cornerRadius = number(n, "corner-radius", n.attribute("corner-radius").value());
    if (n.attribute("border-width")) l.borderWidth = number(n, "border-width", n.attribute("border-width").value());
    if (auto a = n.attribute("border-color")) l.borderColor = color(n, a.value());
    if (auto a = n.attribute("style")) l.style = a.value();
  }

  // `depth` counts the elements from <screen> or a <panel> down: a file that nests them past any screen's
  // need is refused before the recursion can run out of stack.
  View build(pugi::xml_node n, int depth = 1) {
    if (depth > kMaxNesting) fail(n.offset_debug(), "elements nested deeper than " + std::to_string(kMaxNesting) + " levels");
    std::string kind = n.name();
    const Element* element = elementNamed(kind);
    if (!element) fail(n.offset_debug(), "unknown element <" + kind + ">");
    // Every attribute is checked before anything is made, so a misspelt one is reported instead of
    // being silently ignored.
    for (auto attr : n.attributes()) {
      std::string a = attr.name();
      if (!commonAttributes().count(a) && !element->attributes.count(a))
        fail(n.offset_debug(), "unknown attribute '" + a + "' on <" + kind + ">");
    }
    const Rect r = n.attribute("frame") ? frame(n) : kScreenBounds;
    View v = element->make ? element->make(*this, n, r) : View::make(r);
    // A view without a frame of its own fills the screen, and goes on filling it.
    v.setAutoresizing(n.attribute("resize") ? resize(n) : n.attribute("frame") ? Autoresizing::none() : Autoresizing::fill());
    look(n, v);
    if (n.attribute("hidden")) v.setHidden(boolean(n, "hidden"));
    if (n.attribute("interaction")) v.node()->userInteractionEnabled = boolean(n, "interaction");
    if (auto a = n.attribute("background")) v.setBackgroundColor(color(n, a.value()));

    // Runs after the common attributes and before the children are built.
    if (element->apply) element->apply(*this, n, v);
    if (n.attribute("action")) {
      // Only rows that list "action" get here. A new row that lists it must make a control: for
      // any other view this handle is empty and addTarget does nothing.
      Control c = Control::from(v);
      std::string name = n.attribute("action").value();
      // The kind of control chooses the event, TouchUpInside for a button for instance. An unknown
      // action name is refused here, before the wiring is recorded.
      c.addTarget(c.primaryEvent(), name, action(n));
      // Recorded before the children are built, so the wiring follows the file's order and
      // firstSender() finds the earliest element.
      m_out.wiring.push_back({name, c});
    }

    if (auto id = n.attribute("id")) {
      std::string name = id.value();
      if (m_out.named.count(name)) fail(n.offset_debug(), "a second element named '" + name + "'");
      m_out.named[name] = v;
      v.node()->name = name;
    }
    if (auto o = n.attribute("outlet")) {
      std::string field = o.value();
      auto it = m_b.outlets.find(field);
      if (it == m_b.outlets.end()) fail(n.offset_debug(), "unknown outlet '" + field + "'");
      // Must come before the setter runs, or a second element would replace the view the owner
      // already holds.
      if (m_out.outlets.count(field)) fail(n.offset_debug(), "outlet '" + field + "' is filled twice");
      // The setter hands the view to the owner and returns false when the outlet is for another
      // kind of view.
      if (!it->second(v)) fail(n.offset_debug(), "outlet '" + field + "' cannot hold a <" + kind + ">");
      // An outlet may repeat its own element's id, but not the name of another element.
      if (m_out.named.count(field) && !(m_out.named[field] == v)) fail(n.offset_debug(), "a second element named '" + field + "'");
      m_out.outlets[field] = v;
      // With id "a" and outlet "b", find() gives the same view for both names.
      m_out.named[field] = v;
      v.node()->name = field;  // the field name wins over an id, for the trace
    }

    for (auto child : n.children()) {
      if (child.type() == pugi::node_pcdata) {
        std::string_view text = child.value();
        // White space between elements is layout; any other text is refused, since texts are given
        // as attributes.
        if (text.find_first_not_of(" \t\r\n") != std::string_view::npos) fail(child.offset_debug(), "unexpected text");
        continue;
      }
      if (child.type() != pugi::node_element) continue;
      if (std::string_view(child.name()) == "panel") fail(child.offset_debug(), "a <panel> must be a direct child of <interface>");
      // The child comes back with its whole subtree built and bound before it is added here;
      // siblings are added in file order.
      View c = build(child, depth + 1);
      v.addSubview(c);
    }
    return v;
  }

  std::string_view m_xml;
  std::string m_file;
  const InterfaceBindings& m_b;
  // Filled during the run and handed out only when nothing was refused.
  Interface m_out;
};

// Built once and shared by all loads, so the functions in the rows capture nothing and get the
// loader they work for as an argument.
const std::vector<Loader::Element>& Loader::elements() {
  static const std::vector<Element> kElements{
      {"panel", {}, {}, {}},
      {"view", {}, {}, {}},
      {"label", withText({}), [](Loader&, pugi::xml_node, Rect r) -> View { return Label::make(r); },
       [](Loader&, pugi::xml_node n, View& v) { v.as<Label>().setText(n.attribute("text").value()); }},
      {"textfield", withText({"placeholder", "action"}), [](Loader&, pugi::xml_node, Rect r) -> View { return TextField::make(r); },
       [](Loader&, pugi::xml_node n, View& v) {
         auto t = v.as<TextField>();
         // Set even when the attribute is absent, as empty text; a button's title is set only when
         // given, so that a button without one has no title entry.
         t.setText(n.attribute("text").value());
         t.setPlaceholder(n.attribute("placeholder").value());
       }},
      {"button", withText({"title", "background-image", "image", "action"}),
       [](Loader&, pugi::xml_node, Rect r) -> View { return Button::make(r); },
       [](Loader& l, pugi::xml_node n, View& v) {
         auto b = v.as<Button>();
         if (auto a = n.attribute("title")) b.setTitle(a.value());
         if (n.attribute("background-image")) b.setBackgroundImage(l.image(n, "background-image"));
         if (n.attribute("image")) b.setImage(l.image(n, "image"));
       }},
      {"slider", {"min", "max", "value", "continuous", "action", "thumb-image", "min-track-image", "max-track-image"},
       [](Loader&, pugi::xml_node, Rect r) -> View { return Slider::make(r); },
       [](Loader& l, pugi::xml_node n, View& v) {
         auto s = v.as<Slider>();
         if (n.attribute("min")) s.setMinimumValue(l.numberAttribute(n, "min"));
         if (n.attribute("max")) s.setMaximumValue(l.numberAttribute(n, "max"));
         // Applied after min and max whatever their order in the file, so the slider has the
         // element's range when its value arrives.
         if (n.attribute("value")) s.setValue(l.numberAttribute(n, "value"));
         if (n.attribute("continuous")) s.setContinuous(l.boolean(n, "continuous"));
         if (n.attribute("thumb-image")) s.setThumbImage(l.image(n, "thumb-image"));
         if (n.attribute("min-track-image")) s.setMinimumTrackImage(l.image(n, "min-track-image"));
         if (n.attribute("max-track-image")) s.setMaximumTrackImage(l.image(n, "max-track-image"));
       }},
      {"segmented", withText({"segments", "selected", "action"}),
       [](Loader& l, pugi::xml_node n, Rect r) -> View { return SegmentedControl::make(r, l.segments(n)); },
       [](Loader& l, pugi::xml_node n, View& v) {
         // The segments are already there, as make passed them in. The bounds here are fixed and
         // do not depend on how many segments there are.
         if (n.attribute("selected"))
           v.as<SegmentedControl>().setSelectedSegmentIndex(l.wholeNumber(n, "selected", -1, 1000));
       }},
      {"indicator", {"animating", "hides-when-stopped"},
       [](Loader&, pugi::xml_node, Rect r) -> View { return ActivityIndicatorView::make(r); },
       [](Loader& l, pugi::xml_node n, View& v) {
         auto a = v.as<ActivityIndicatorView>();
         if (n.attribute("hides-when-stopped")) a.setHidesWhenStopped(l.boolean(n, "hides-when-stopped"));
         // animating="false" is checked as a boolean but calls nothing: the indicator stays as it
         // was made.
         if (n.attribute("animating") && l.boolean(n, "animating")) a.startAnimating();
       }},
      {"picker", {"data-source", "delegate"}, [](Loader&, pugi::xml_node, Rect r) -> View { return PickerView::make(r); },
       [](Loader& l, pugi::xml_node n, View& v) {
         auto p = v.as<PickerView>();
         // The file can say only that the owner fills a role; the objects themselves come from the
         // bindings. A role left out is not set.
         for (const char* role : {"data-source", "delegate"}) {
           auto a = n.attribute(role);
           if (a && std::string_view(a.value()) != "owner")
             l.fail(n.offset_debug(), std::string("attribute '") + role + "' can only name the owner");
         }
         if (n.attribute("data-source")) p.setDataSource(l.m_b.dataSource);
         if (n.attribute("delegate")) p.setDelegate(l.m_b.delegate);
       }},
      {"image", {"image"}, [](Loader&, pugi::xml_node, Rect r) -> View { return ImageView::make(r); },
       [](Loader& l, pugi::xml_node n, View& v) {
         if (n.attribute("image")) v.as<ImageView>().setImage(l.image(n, "image"));
       }},
  };
  return kElements;
}

}  // namespace

// Catches only Refusal; other exceptions, such as a failed allocation, pass through to the caller.
// The `fail` called here is the free function that makes a failed Result, not the loader's.
Result<Interface> parseInterface(std::string_view xml, const std::string& fileName, const InterfaceBindings& bindings) {
  try {
    return Loader(xml, fileName, bindings).run();
  } catch (Refusal& refusal) {
    return fail(std::move(refusal.error));
  }
}

Result<Interface> loadInterface(const std::filesystem::path& file, const InterfaceBindings& bindings) {
  const auto text = readOutsideFile(file, kMaxInterfaceFileBytes, FileKinds::RegularOnly);
  if (!text)
    return fail(Error{"cannot read the interface file " + file.string() + ": it " + text.error().message,
                      file.filename().string(), 0, 0});
  return parseInterface(*text, file.filename().string(), bindings);
}

}  // namespace kit
