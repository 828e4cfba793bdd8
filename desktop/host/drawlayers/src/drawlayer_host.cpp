// The host's draw layers and their objects.
#include "host/drawlayer_host.h"

#include <functional>

#include "host/own_component.h"
#include "platform/comobject.h"
#include "platform/variant.h"

namespace host {

// What the host object and its COM component share. The host owns it and the component holds it
// weakly, so a component reference that outlives the host finds the state gone and answers
// E_UNEXPECTED.
struct DrawLayerHost::State {
  std::function<void(const std::string&)> log;
  std::vector<Layer> layers;
  LONG current = -1;
  int refreshes = 0;
  bool refuseCreate = false;

  // An id is an index into layers, and anything outside the range, such as the initial current of
  // -1, gives null. The pointer must not be kept across an added layer, since the vector may move
  // its elements.
  Layer* Find(LONG id) {
    return id >= 0 && static_cast<std::size_t>(id) < layers.size() ? &layers[static_cast<std::size_t>(id)] : nullptr;
  }
  // Object indexes count within the current layer, so the same index means another object after
  // DrawLayers_SetCurrent.
  Object* FindObject(LONG index) {
    Layer* layer = Find(current);
    if (!layer || index < 0 || static_cast<std::size_t>(index) >= layer->objects.size()) return nullptr;
    return &layer->objects[static_cast<std::size_t>(index)];
  }
  void Log(const std::string& line) {
    if (log) log(line);
  }
};

namespace {

using platform::com::BstrFromNarrow;
using platform::com::ComObject;
using platform::com::NarrowFromBstr;

std::string S(LONG v) { return std::to_string(v); }
std::string Q(const std::string& text) { return "\"" + text + "\""; }
std::string P(const geoPoint& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

class DrawLayerComponent final
    : public ComObject<IVantrel_DrawObjects, IVantrel_DrawLayers, IVantrel_DrawLayerFiles, IVantrel_DrawObjectEnum,
                       IVantrel_DrawObjectReader> {
 public:
  DrawLayerComponent(IUnknown* outer, std::weak_ptr<DrawLayerHost::State> state)
      : ComObject(outer), state_(std::move(state)) {}

  // --- Layers --------------------------------------------------------------------------
  HRESULT DrawLayers_Open(LONG layerId, VARIANT_BOOL* opened) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!opened) return E_POINTER;
    // An unknown layer and one that can't be opened look the same to the caller: S_OK with
    // VARIANT_FALSE. Opening doesn't make the layer current.
    const DrawLayerHost::Layer* layer = s->Find(layerId);
    *opened = layer && layer->openable ? VARIANT_TRUE : VARIANT_FALSE;
    // VARIANT_TRUE is -1, so a layer that opens is logged as "= -1" and a refused one as "= 0".
    s->Log("DrawLayers_Open(" + S(layerId) + ") = " + S(*opened));
    return S_OK;
  }
  HRESULT DrawLayers_SetCurrent(LONG layerId) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    const bool known = s->Find(layerId) != nullptr;
    // An unknown id leaves the earlier current layer in place. Whether the layer is openable isn't
    // asked.
    if (known) s->current = layerId;
    s->Log("DrawLayers_SetCurrent(" + S(layerId) + ") = " + (known ? "0" : "unknown"));
    return known ? S_OK : E_INVALIDARG;
  }
  HRESULT DrawLayers_Count(LONG* count) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(s->layers.size());
    return S_OK;
  }
  HRESULT DrawLayers_Name(LONG index, BSTR* name) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!name) return E_POINTER;
    const DrawLayerHost::Layer* layer = s->Find(index);
    if (!layer) return E_INVALIDARG;
    *name = BstrFromNarrow(layer->name);
    return S_OK;
  }
  HRESULT DrawLayerFiles_Create(BSTR name, LONG type, LONG* layerId) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!layerId) return E_POINTER;
    *layerId = -1;
    // A refusal still returns S_OK, so callers have to look at the id, which stays -1. A new layer
    // doesn't become current by itself; objects go to it only after DrawLayers_SetCurrent.
    if (!s->refuseCreate) {
      s->layers.push_back({NarrowFromBstr(name), type, {}, true});
      *layerId = static_cast<LONG>(s->layers.size()) - 1;
    }
    s->Log("DrawLayerFiles_Create(" + Q(NarrowFromBstr(name)) + ", " + S(type) + ") = " + S(*layerId));
    return S_OK;
  }
  HRESULT DrawLayerFiles_Type(BSTR name, LONG* type) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!type) return E_POINTER;
    const std::string wanted = NarrowFromBstr(name);
    // Names need not be unique: the first layer with the name decides. Without a match, type is
    // left unwritten.
    for (const auto& layer : s->layers)
      if (layer.name == wanted) {
        *type = layer.type;
        return S_OK;
      }
    return E_INVALIDARG;
  }

  // --- Objects ------------------------------------------------------------------------
  HRESULT DrawObjects_AddPoint(geoPoint position, BSTR label, LONG* objectId) override {
    // The call text is left open on purpose, as Add appends the label, the closing bracket and the
    // result: DrawObjects_AddPoint((10, 20), "Home") = 0.
    return Add("DrawObjects_AddPoint(" + P(position), {kDrawPointKind, {position}, NarrowFromBstr(label)}, objectId);
  }
  HRESULT DrawObjects_AddLine(const geoPoint* points, LONG count, BSTR label, LONG* objectId) override {
    // Rejected before Add, so a bad count or a null array leaves no log line. A count of 0 is
    // accepted even with null points and adds a line without points.
    if (count < 0 || (count > 0 && !points)) return E_INVALIDARG;
    std::vector<geoPoint> line(points, points + count);
    return Add("DrawObjects_AddLine(" + S(count) + " points", {kDrawLineKind, std::move(line), NarrowFromBstr(label)},
               objectId);
  }
  HRESULT DrawObjects_Refresh() override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    ++s->refreshes;
    s->Log("DrawObjects_Refresh() = 0");
    return S_OK;
  }
  HRESULT DrawObjectEnum_Count(LONG* count) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!count) return E_POINTER;
    const DrawLayerHost::Layer* layer = s->Find(s->current);
    *count = layer ? static_cast<LONG>(layer->objects.size()) : 0;
    return S_OK;
  }
  HRESULT DrawObjectReader_Kind(LONG index, LONG* kind) override {
    return Read(index, kind, [](const DrawLayerHost::Object& o, LONG* out) { *out = o.kind; });
  }
  HRESULT DrawObjectReader_Position(LONG index, geoPoint* position) override {
    // A line answers with its first point, and an object without points with (0, 0), which can't
    // be told from a real position there.
    return Read(index, position, [](const DrawLayerHost::Object& o, geoPoint* out) {
      *out = o.points.empty() ? geoPoint{0, 0} : o.points.front();
    });
  }
  HRESULT DrawObjectReader_Label(LONG index, BSTR* label) override {
    return Read(index, label, [](const DrawLayerHost::Object& o, BSTR* out) { *out = BstrFromNarrow(o.label); });
  }

 protected:
  // The casts matter: each interface is a separate base with its own address, and a caller must
  // get the pointer that belongs to the interface it asked for. An interface added to the base
  // list needs an entry here too.
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_DrawObjects, static_cast<IVantrel_DrawObjects*>(this)},
                        {IID_IVantrel_DrawLayers, static_cast<IVantrel_DrawLayers*>(this)},
                        {IID_IVantrel_DrawLayerFiles, static_cast<IVantrel_DrawLayerFiles*>(this)},
                        {IID_IVantrel_DrawObjectEnum, static_cast<IVantrel_DrawObjectEnum*>(this)},
                        {IID_IVantrel_DrawObjectReader, static_cast<IVantrel_DrawObjectReader*>(this)}});
  }

 private:
  // Appends to the current layer and reports the object's index there as its id. Without a current
  // layer the id is -1 and the result E_FAIL, but the call is still logged. Unlike the other out
  // pointers, objectId may be null.
  HRESULT Add(const std::string& call, DrawLayerHost::Object object, LONG* objectId) {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    DrawLayerHost::Layer* layer = s->Find(s->current);
    // Copied first, because the object is moved into the layer before the log line is built.
    const std::string label = object.label;
    LONG id = -1;
    if (layer) {
      layer->objects.push_back(std::move(object));
      id = static_cast<LONG>(layer->objects.size()) - 1;
    }
    if (objectId) *objectId = id;
    s->Log(call + ", " + Q(label) + ") = " + S(id));
    return layer ? S_OK : E_FAIL;
  }
  template <class T, class Get>
  HRESULT Read(LONG index, T* out, Get get) {
    // The shared path of the reader methods: get runs only with a live host, a non-null out and an
    // existing object, so the lambdas need no checks of their own.
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!out) return E_POINTER;
    const DrawLayerHost::Object* object = s->FindObject(index);
    if (!object) return E_INVALIDARG;
    get(*object, out);
    return S_OK;
  }

  std::weak_ptr<DrawLayerHost::State> state_;
};

// Used both to list and to unlist the component, so that the destructor gives back just what the
// constructor took. The two object reading interfaces aren't in it, though the component answers
// them through Find.
const std::initializer_list<IID> kTaken = {IID_IVantrel_DrawObjects, IID_IVantrel_DrawLayers,
                                           IID_IVantrel_DrawLayerFiles};

}  // namespace

DrawLayerHost::DrawLayerHost(HostFramework& framework) : state_(std::make_shared<State>()), framework_(framework) {
  // The logger is set before the component is listed, so that its first call can already be
  // logged.
  state_->log = OwnComponent::Logger(framework);
  OwnComponent::ListComponent<DrawLayerComponent>(framework, kDrawLayersComponentCookie, state_, kTaken);
}

// Runs while state_ still exists, as members are destroyed only after this body; the component is
// unlisted before its state goes.
DrawLayerHost::~DrawLayerHost() { OwnComponent::Unlist(framework_, kDrawLayersComponentCookie, kTaken); }

IUnknown* DrawLayerHost::component() const { return framework_.ComponentOf(kDrawLayersComponentCookie); }

// Unlike DrawLayerFiles_Create, this ignores refuseCreate and writes no log line. The first layer
// gets id 0.
LONG DrawLayerHost::AddLayer(std::string name, LONG type) {
  state_->layers.push_back({std::move(name), type, {}, true});
  return static_cast<LONG>(state_->layers.size()) - 1;
}
// Can fill any layer, not just the current one; an unknown id is ignored without a sign.
void DrawLayerHost::AddObject(LONG layer, Object object) {
  if (Layer* l = state_->Find(layer)) l->objects.push_back(std::move(object));
}
void DrawLayerHost::SetOpenable(LONG layer, bool openable) {
  if (Layer* l = state_->Find(layer)) l->openable = openable;
}
void DrawLayerHost::RefuseCreate(bool refuse) { state_->refuseCreate = refuse; }
// The reference shows later changes as well, but references to single layers can go stale once a
// layer is added.
const std::vector<DrawLayerHost::Layer>& DrawLayerHost::layers() const { return state_->layers; }
LONG DrawLayerHost::current() const { return state_->current; }
int DrawLayerHost::refreshes() const { return state_->refreshes; }

}  // namespace host
