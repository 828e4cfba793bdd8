// Primitives: deep copy, destruction and the ordered lists a view keeps.
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/lock.h"
#include "map/gfx.h"
#include "pick/pick.h"
#include "view/view.h"

namespace maplib::pick {
namespace {

// A copy of a terminated text (its length + 1 bytes); null for null.
bool CopyText(const Char* src, Char** out) {
  *out = nullptr;
  if (!src) return true;
  // The length includes the terminator, so an empty text still gets a one-byte copy and stays
  // distinct from null.
  const std::size_t n = std::strlen(src) + 1;
  *out = static_cast<Char*>(std::malloc(n));
  if (!*out) return false;
  std::memcpy(*out, src, n);
  return true;
}

// The size comes from gfxGetBitmapSize and not from the bitmap itself, so src must have at least
// that many bytes.
bool CopyBitmap(const UInt8* src, UInt8** out) {
  *out = nullptr;
  if (!src) return true;
  const std::size_t n = static_cast<std::size_t>(gfxGetBitmapSize());
  *out = static_cast<UInt8*>(std::malloc(n));
  if (!*out) return false;
  std::memcpy(*out, src, n);
  return true;
}

// The record is cast by kind alone, so the kind must be the one it was created with. Any kind
// outside 1 to 5 frees nothing.
void FreeRecord(UInt8 kind, void* record) {
  if (!record) return;
  switch (kind) {
    case 1: delete static_cast<PrimRecord1*>(record); break;
    case 2:
    case 4: {
      auto* r = static_cast<PrimBitmapRecord*>(record);
      std::free(r->bitmap);
      delete r;
      break;
    }
    case 3: {
      auto* r = static_cast<PrimShapeRecord*>(record);
      std::free(r->text);
      std::free(r->bitmap);
      std::free(r->name);
      delete r;
      break;
    }
    case 5: {
      auto* r = static_cast<PrimPointRecord*>(record);
      std::free(r->text);
      std::free(r->text2);
      delete r;
      break;
    }
    default: break;
  }
}

// A deep copy of the kind record; false when memory is short (nothing left
// allocated).
bool CopyRecord(UInt8 kind, const void* src, void** out) {
  *out = nullptr;
  if (!src) return true;
  switch (kind) {
    case 1: {
      auto* r = new (std::nothrow) PrimRecord1(*static_cast<const PrimRecord1*>(src));
      *out = r;
      return r != nullptr;
    }
    case 2:
    case 4: {
      const auto* s = static_cast<const PrimBitmapRecord*>(src);
      auto* r = new (std::nothrow) PrimBitmapRecord(*s);
      if (!r) return false;
      // The member copy above left the source's bitmap pointer in r. CopyBitmap overwrites it at
      // once, with null on failure, so deleting r is enough.
      if (!CopyBitmap(s->bitmap, &r->bitmap)) {
        delete r;
        return false;
      }
      *out = r;
      return true;
    }
    case 3: {
      const auto* s = static_cast<const PrimShapeRecord*>(src);
      auto* r = new (std::nothrow) PrimShapeRecord(*s);
      if (!r) return false;
      // The pointers still belong to the source here. The chain below stops at its first failure,
      // and FreeRecord would then free the source's buffers if the later ones had not been
      // cleared.
      r->text = nullptr;
      r->bitmap = nullptr;
      r->name = nullptr;
      if (!CopyText(s->text, &r->text) || !CopyBitmap(s->bitmap, &r->bitmap) || !CopyText(s->name, &r->name)) {
        FreeRecord(3, r);
        return false;
      }
      *out = r;
      return true;
    }
    case 5: {
      const auto* s = static_cast<const PrimPointRecord*>(src);
      auto* r = new (std::nothrow) PrimPointRecord(*s);
      if (!r) return false;
      // Cleared for the same reason as in kind 3: a failed first copy must not lead FreeRecord to
      // the source's second text.
      r->text = nullptr;
      r->text2 = nullptr;
      if (!CopyText(s->text, &r->text) || !CopyText(s->text2, &r->text2)) {
        FreeRecord(5, r);
        return false;
      }
      *out = r;
      return true;
    }
    default: return true;  // other kinds carry no record
  }
}

// Only a shape whose record has ownsPoints at 0 borrows its points; a shape without a record owns
// them.
bool SharesPoints(const Primitive& p) {
  return p.kind == kPrimShape && p.record && !static_cast<const PrimShapeRecord*>(p.record)->ownsPoints;
}

}  // namespace

void DestroyPrimitive(Primitive* p) {
  if (!p) return;
  // This must be asked before FreeRecord, because the answer is stored in the record.
  const bool shared = SharesPoints(*p);
  FreeRecord(p->kind, p->record);
  if (!shared) std::free(p->points);
  *p = Primitive{};
}

bool PrimitiveCopy(const Primitive& source, Primitive* out) {
  *out = source;
  // The assignment above copied the source's pointers. They are dropped here so that out holds
  // only what is duplicated or knowingly shared below.
  out->points = nullptr;
  out->record = nullptr;
  if (SharesPoints(source)) {
    // Borrowed points are passed on by address, so the array must outlive every copy made from it.
    out->points = source.points;
  } else if (source.points && source.count > 0) {
    out->points = static_cast<PrimPoint*>(std::malloc(sizeof(PrimPoint) * source.count));
    if (!out->points) {
      *out = Primitive{};
      return false;
    }
    std::memcpy(out->points, source.points, sizeof(PrimPoint) * source.count);
  }
  // Kinds outside 1 to 5 are copied without their record, although out keeps the kind number.
  const UInt8 kind = (source.kind >= 1 && source.kind <= 5) ? source.kind : 0;
  if (!CopyRecord(kind, kind ? source.record : nullptr, &out->record)) {
    // Frees only an array allocated above; a borrowed one still belongs to someone else.
    if (!SharesPoints(source)) std::free(out->points);
    *out = Primitive{};
    return false;
  }
  return true;
}

bool PrimitiveListInsert(display::ListNode** list, const Primitive& p, UInt8 tag, const devRect* rect,
                         bool descending) {
  // The points are compared as device units, so a list of geographic points must be passed without
  // a rectangle.
  if (rect) {
    UInt8 inside = 0;
    if (!PolylineHitsRect(p.points, p.count, HitRectOf(*rect), true, &inside) && !inside) return false;
  }
  auto* item = new (std::nothrow) PrimItem;
  if (!item) return false;
  item->tag = tag;
  if (!PrimitiveCopy(p, &item->prim)) {
    delete item;
    return false;
  }
  display::ListNode* node = display::ListNodeNew();
  if (!node) {
    DestroyPrimitive(&item->prim);
    delete item;
    return false;
  }
  node->value = reinterpret_cast<std::uintptr_t>(item);
  // Following the address of each link makes insertion at the head the same as anywhere else.
  display::ListNode** at = list;
  while (*at) {
    const auto* other = reinterpret_cast<const PrimItem*>((*at)->value);
    const UInt8 key = other ? other->prim.sortKey : 0;
    // A new key 3 in the ascending keys 1, 3, 3 stops before the first 3. In the descending keys
    // 3, 3, 1 it passes both and stops before the 1.
    if (descending ? key < p.sortKey : key >= p.sortKey) break;
    at = &(*at)->next;
  }
  node->next = *at;
  *at = node;
  return true;
}

PrimItem* PrimitiveListGet(display::ListNode* list, UInt16 index) {
  display::ListNode* node = display::ListNodeAt(list, index);
  return node ? reinterpret_cast<PrimItem*>(node->value) : nullptr;
}

void PrimitiveListFree(display::ListNode** list) {
  // The items go first and the nodes afterwards, since the loop still needs each node's next link.
  // Clearing the value leaves no node pointing at a deleted item.
  for (display::ListNode* n = *list; n; n = n->next) {
    auto* item = reinterpret_cast<PrimItem*>(n->value);
    if (item) {
      DestroyPrimitive(&item->prim);
      delete item;
    }
    n->value = 0;
  }
  display::ListFree(*list);
  *list = nullptr;
}

Err MapAddPrimitive(MapViewRecord* map, const Primitive& p) {
  // Without a rectangle, insertion can fail only for lack of memory, hence the single error code.
  // The counter rises only on success.
  if (!PrimitiveListInsert(&map->addedData, p, 1, nullptr, false)) return memErrNotEnoughSpace;
  ++map->itemCounter;
  return errNone;
}

}  // namespace maplib::pick

MAP_API Boolean destroyPrimitive(Primitive* p) {
  MAP_LOCK();
  maplib::pick::DestroyPrimitive(p);
  return 1;
}

// The view keeps its own deep copy, so the caller still has to destroy p. For a shape that borrows
// its points, the array itself must stay alive as long as the view holds the item. The device
// context is not used.
MAP_API Err mapAddData(MapHandle map, HDC, const Primitive* p) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  if (!p) return mapErrBadArgument;
  return maplib::pick::MapAddPrimitive(map, *p);
}
