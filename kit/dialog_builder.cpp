#include "kit/dialog_builder.h"

#include <objbase.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <string>
#include <utility>
#include <vector>

#include "common/com_ref.h"
#include "core/layout_values.h"
#include "kit/button.h"
#include "kit/combo.h"
#include "kit/container.h"
#include "kit/edit.h"
#include "kit/label.h"
#include "kit/paint_manager.h"
#include "kit/progress.h"
#include "kit/skin_package.h"
#include "kit/system_library.h"

namespace kit {

namespace {

// xmllite.dll has no import library in this tool chain: it is loaded from the system folder
// once, pinned and kept. Every window and message box builds a layout, and loading the library
// cost about as much as the build itself. Pinned, it needs no release at the module's unload,
// where a release would fall inside the loader's lock.
class XmlLiteLibrary {
 public:
  static const XmlLiteLibrary& Shared() {
    static const XmlLiteLibrary library;
    return library;
  }

  bool CreateReader(common::ComRef<IXmlReader>* reader) const {
    if (create_ == nullptr) return false;
    return SUCCEEDED(create_(__uuidof(IXmlReader), reinterpret_cast<void**>(reader->Receive()),
                             nullptr));
  }

 private:
  using CreateXmlReaderFunction = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

  XmlLiteLibrary() {
    SystemLibrary library(L"xmllite.dll");
    // The holder's own reference goes with it; the pinned library stays.
    if (library.Pin()) create_ = library.Find<CreateXmlReaderFunction>("CreateXmlReader");
  }
  XmlLiteLibrary(const XmlLiteLibrary&) = delete;
  XmlLiteLibrary& operator=(const XmlLiteLibrary&) = delete;

  CreateXmlReaderFunction create_ = nullptr;
};

struct Attribute {
  std::wstring name;
  std::wstring value;
};

// One start tag, copied out of the reader. An element marked empty is self-closed and has no end
// tag, so nothing may be skipped or read on its behalf.
struct ElementStart {
  std::wstring name;
  std::vector<Attribute> attributes;
  bool empty = false;
};

// Walks one layout document. Every method returns false as soon as the reader reports a
// malformed document, which makes the whole build fail.
class LayoutReader {
 public:
  LayoutReader(IXmlReader* reader, IDialogBuilderCallback* callback, CPaintManagerUI* manager)
      : reader_(reader), callback_(callback), manager_(manager) {}

  bool ReadDocument(std::unique_ptr<CControlUI>* root) {
    ElementStart window;
    XmlNodeType type{};
    // Up to the root element; the declaration, comments and white space are passed over.
    for (;;) {
      if (!Next(&type)) return false;
      if (type == XmlNodeType_None) return true;
      if (type == XmlNodeType_Element) break;
    }
    if (!ReadStart(&window)) return false;
    // Another root element is no error: it is read past and root stays empty.
    if (window.name != L"Window") return window.empty || SkipSubtree();
    ApplyWindowAttributes(window);
    if (window.empty) return true;
    for (;;) {
      if (!Next(&type)) return false;
      // Children are consumed together with their end tags, so an end tag met here is Window's
      // own.
      if (type == XmlNodeType_None || type == XmlNodeType_EndElement) return true;
      if (type != XmlNodeType_Element) continue;
      ElementStart element;
      if (!ReadStart(&element)) return false;
      if (element.name == L"Font") {
        AddFont(element);
        if (!element.empty && !SkipSubtree()) return false;
      } else if (!*root) {
        // The first element that yields a control becomes the root. An unknown name leaves root
        // empty, so the next element is tried; once root is set, further elements are read past.
        std::unique_ptr<CControlUI> control;
        if (!BuildControl(element, 1, &control)) return false;
        if (control) ApplyAttributes(control.get(), element.attributes);
        *root = std::move(control);
      } else if (!element.empty && !SkipSubtree()) {
        return false;
      }
    }
  }

 private:
  bool Next(XmlNodeType* type) {
    const HRESULT result = reader_->Read(type);
    // S_FALSE is how the reader reports the end of input, not an error. It becomes the None type
    // for callers to test.
    if (result == S_FALSE) *type = XmlNodeType_None;
    return result == S_OK || result == S_FALSE;
  }

  bool ReadStart(ElementStart* element) {
    const wchar_t* name = nullptr;
    if (FAILED(reader_->GetLocalName(&name, nullptr))) return false;
    element->name = name;
    // Asked before moving to the attributes, because the answer concerns the node the reader
    // stands on.
    element->empty = reader_->IsEmptyElement() != FALSE;
    HRESULT result = reader_->MoveToFirstAttribute();
    while (result == S_OK) {
      const wchar_t* attributeName = nullptr;
      const wchar_t* value = nullptr;
      UINT valueLength = 0;
      if (FAILED(reader_->GetLocalName(&attributeName, nullptr)) ||
          FAILED(reader_->GetValue(&value, &valueLength))) {
        return false;
      }
      // Copied at once, since the reader's strings are valid just until it moves to another node.
      element->attributes.push_back(Attribute{attributeName, std::wstring(value, valueLength)});
      result = reader_->MoveToNextAttribute();
    }
    if (FAILED(result)) return false;
    // Steps back from the attributes to the element. With no attributes this gives S_FALSE, which
    // still counts as success.
    return SUCCEEDED(reader_->MoveToElement());
  }

  // After a non-empty element's start: everything up to and including its end.
  bool SkipSubtree() {
    // Counts open elements. A nested element with content raises the depth to 2, its end tag
    // brings it back to 1, and the skipped element's own end tag gives 0. Self-closed ones have no
    // end tag and so are not counted.
    int depth = 1;
    XmlNodeType type{};
    while (depth > 0) {
      if (!Next(&type) || type == XmlNodeType_None) return false;
      if (type == XmlNodeType_Element && !reader_->IsEmptyElement()) ++depth;
      if (type == XmlNodeType_EndElement) --depth;
    }
    return true;
  }

  void ApplyWindowAttributes(const ElementStart& window) {
    for (const Attribute& attribute : window.attributes) {
      if (attribute.name == L"size") {
        const core::PixelRect size = RectFromList(attribute.value);
        manager_->SetInitSize(SIZE{size.left, size.top});
        manager_->SetClientSize(SIZE{size.left, size.top});
      } else if (attribute.name == L"caption") {
        manager_->SetCaptionRect(RectFromList(attribute.value));
      } else if (attribute.name == L"bktrans") {
        manager_->SetTransparent(core::ParseBoolean(attribute.value));
      }
    }
  }

  void AddFont(const ElementStart& font) {
    FontRequest request;
    bool makeDefault = false;
    for (const Attribute& attribute : font.attributes) {
      if (attribute.name == L"name") {
        request.face = attribute.value;
      } else if (attribute.name == L"size") {
        request.size = FirstInteger(attribute.value);
      } else if (attribute.name == L"bold") {
        request.bold = core::ParseBoolean(attribute.value);
      } else if (attribute.name == L"underline") {
        request.underline = core::ParseBoolean(attribute.value);
      } else if (attribute.name == L"italic") {
        request.italic = core::ParseBoolean(attribute.value);
      } else if (attribute.name == L"default") {
        makeDefault = core::ParseBoolean(attribute.value);
      }
    }
    const int index = manager_->AddFont(request);
    if (makeDefault && index >= 0) manager_->SetDefaultFont(index);
  }

  // `element` has just been read; its content (if any) follows. A name nobody knows leaves
  // `control` empty and the subtree read past.
  bool BuildControl(const ElementStart& element, int depth, std::unique_ptr<CControlUI>* control) {
    // Bounds the recursion, and with it the stack a document can use; a deeper one fails as a
    // whole instead of being cut short.
    if (depth > CDialogBuilder::kMaxNesting) return false;
    std::unique_ptr<CControlUI> created = CreateControlByElement(element.name);
    // Built-in names take precedence; the callback is asked just for the rest.
    if (!created && callback_ != nullptr) created = callback_->CreateControl(element.name);
    if (!created) return element.empty || SkipSubtree();
    // The manager is set before children and attributes arrive, so their setters can reach it. The
    // parent is null until Add fills it in; for the root it remains null here.
    created->SetManager(manager_, nullptr);
    if (!element.empty && !BuildChildren(created.get(), depth)) return false;
    *control = std::move(created);
    return true;
  }

  bool BuildChildren(CControlUI* parent, int depth) {
    // Null for a control that holds no others; the loop still has to run to bring the reader to
    // its end tag.
    CContainerUI* container = parent->AsContainer();
    XmlNodeType type{};
    for (;;) {
      if (!Next(&type) || type == XmlNodeType_None) return false;
      if (type == XmlNodeType_EndElement) return true;
      if (type != XmlNodeType_Element) continue;
      ElementStart element;
      if (!ReadStart(&element)) return false;
      std::unique_ptr<CControlUI> child;
      if (!BuildControl(element, depth + 1, &child)) return false;
      // A control that holds no controls drops what is written inside it.
      if (!child || container == nullptr) continue;
      // The move empties child, so the address is kept for the attributes; the container owns the
      // object by then.
      CControlUI* added = child.get();
      container->Add(std::move(child));
      // Applied after Add and after the child's own subtree is built, so setters find parent,
      // manager and children in place.
      ApplyAttributes(added, element.attributes);
    }
  }

  static void ApplyAttributes(CControlUI* control, const std::vector<Attribute>& attributes) {
    // Written order counts: a width after a pos replaces the width taken from pos.
    for (const Attribute& attribute : attributes) {
      control->SetAttribute(attribute.name, attribute.value);
    }
  }

  IXmlReader* reader_;
  IDialogBuilderCallback* callback_;
  CPaintManagerUI* manager_;
};

}  // namespace

// Names compare with letter case; null tells BuildControl to ask the callback.
std::unique_ptr<CControlUI> CreateControlByElement(std::wstring_view element) {
  if (element == L"Container") return std::make_unique<CContainerUI>();
  if (element == L"VerticalLayout") return std::make_unique<CVerticalLayoutUI>();
  if (element == L"Label") return std::make_unique<CLabelUI>();
  if (element == L"Text") return std::make_unique<CTextUI>();
  if (element == L"Button") return std::make_unique<CButtonUI>();
  if (element == L"Option") return std::make_unique<COptionUI>();
  if (element == L"Progress") return std::make_unique<CProgressUI>();
  if (element == L"Edit") return std::make_unique<CEditUI>();
  if (element == L"RichEdit") return std::make_unique<CRichEditUI>();
  if (element == L"Combo") return std::make_unique<CComboUI>();
  return nullptr;
}

std::unique_ptr<CControlUI> CDialogBuilder::Create(std::wstring_view skinFile,
                                                   IDialogBuilderCallback* callback,
                                                   CPaintManagerUI* manager) {
  if (manager == nullptr) return nullptr;
  const SkinPackage* package = manager->GetPackage();
  std::vector<unsigned char> layout;
  if (package == nullptr || !package->Read(skinFile, &layout, kMaxLayoutBytes)) return nullptr;
  return CreateFromBytes(layout.data(), layout.size(), callback, manager);
}

std::unique_ptr<CControlUI> CDialogBuilder::CreateFromBytes(const unsigned char* data,
                                                            std::size_t size,
                                                            IDialogBuilderCallback* callback,
                                                            CPaintManagerUI* manager) {
  if (manager == nullptr || data == nullptr || size == 0 || size > kMaxLayoutBytes) return nullptr;
  common::ComRef<IXmlReader> reader;
  if (!XmlLiteLibrary::Shared().CreateReader(&reader)) return nullptr;
  common::ComRef<IStream> stream;
  *stream.Receive() = ::SHCreateMemStream(data, static_cast<UINT>(size));
  if (!stream) return nullptr;
  reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
  if (FAILED(reader->SetInput(stream.Get()))) return nullptr;

  std::unique_ptr<CControlUI> root;
  LayoutReader layoutReader(reader.Get(), callback, manager);
  if (!layoutReader.ReadDocument(&root)) return nullptr;
  return root;
}

}  // namespace kit
