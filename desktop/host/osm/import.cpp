// Reads an extract with libosmium in two passes (relations first, so that
// multipolygons can be assembled) and collects what the builders need.
#include "host/import.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <vector>

#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
// The extracts come as OSM XML or PBF, plain or compressed: only those
// readers are built in (the header that brings every format in doubles the
// compile time of this file).
#include <osmium/io/any_compression.hpp>
#include <osmium/io/pbf_input.hpp>
#include <osmium/io/xml_input.hpp>
// What reading from memory on this thread takes of the reader's insides.
#include <osmium/io/compression.hpp>
#include <osmium/io/detail/input_format.hpp>
#include <osmium/io/detail/queue_util.hpp>
#include <osmium/io/header.hpp>
#include <osmium/io/reader.hpp>
#include <osmium/thread/pool.hpp>
#include <osmium/relations/relations_manager.hpp>
#include <osmium/tags/tags_filter.hpp>
#include <osmium/visitor.hpp>

#include <sys/prctl.h>

#include "classify.h"
#include "raw.h"

namespace host {

geoPoint GeoFromDegrees(double lon, double lat) {
  const double x = std::llround((lon + 256.0) * 8388608.0);
  const double y = std::llround((256.0 - lat) * 8388608.0);
  return geoPoint{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
}

void GeoToDegrees(geoPoint p, double* lon, double* lat) {
  *lon = p.x / 8388608.0 - 256.0;
  *lat = 256.0 - p.y / 8388608.0;
}

const PostalEntry* FeatureStore::FindPostal(const std::string& zip) const {
  for (const auto& e : postal) {
    if (e.zip == zip) return &e;
  }
  return nullptr;
}

namespace osm {
namespace {

class OsmiumTags final : public Tags {
 public:
  explicit OsmiumTags(const osmium::TagList& t) : tags_(t) {}
  const char* Get(const char* key) const override { return tags_.get_value_by_key(key); }

 private:
  const osmium::TagList& tags_;
};

geoPoint At(const osmium::Location& l) { return GeoFromDegrees(l.lon(), l.lat()); }

std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

std::uint32_t HouseNumberOf(const char* s) {
  if (s == nullptr) return 0;
  char* end = nullptr;
  const unsigned long n = std::strtoul(s, &end, 10);
  if (end == s || n == 0 || n > 9999999) return 0;
  return static_cast<std::uint32_t>(n);
}

class Collector : public osmium::handler::Handler {
 public:
  Collector(FeatureStore& store, RawData& raw) : store_(store), raw_(raw) {}

  void node(const osmium::Node& n) {
    if (!n.location().valid()) return;
    const OsmiumTags tags(n.tags());
    const geoPoint at = At(n.location());
    Addresses(tags, at);
    if (const char* place = tags.Get("place")) {
      if (const char* name = tags.Get("name")) raw_.places.push_back({name, at});
      (void)place;
    }
    const std::uint32_t cls = ClassifyPoint(tags);
    if (cls == 0) return;
    Feature f;
    f.classCode = cls;
    f.geometry = Geometry::kPoint;
    f.name = Str(tags.Get("name"));
    f.phone = Str(tags.Get("phone"));
    f.points.push_back(at);
    f.osmType = 'n';
    f.osmId = n.id();
    if ((cls >> 16) == 0x0881 && (cls & 0xF000) != 0x5000) {
      ++store_.stats.pointsOfInterest;
      if (!f.phone.empty()) ++store_.stats.pointsWithPhone;
    }
    store_.features.push_back(std::move(f));
  }

  void way(const osmium::Way& w) {
    const OsmiumTags tags(w.tags());
    if (const char* county = tags.Get("tiger:county")) {
      const std::string st = StateFromCounty(county);
      if (!st.empty()) ++raw_.stateVotes[st];
    }
    if (const char* interp = tags.Get("addr:interpolation")) {
      (void)interp;
      Interpolation(w);
    }
    if (tags.Get("addr:housenumber") || tags.Get("addr:postcode")) {
      // A building with an address: its first located node stands for it.
      for (const auto& nr : w.nodes()) {
        if (nr.location().valid()) {
          Addresses(tags, At(nr.location()));
          break;
        }
      }
    }
    const LineClass cls = ClassifyLine(tags);
    if (cls.classCode == 0) return;
    RawRoad r;
    r.wayId = w.id();
    r.cls = cls;
    r.name = Str(tags.Get("name"));
    r.zipLeft = Str(tags.Get("tiger:zip_left"));
    r.zipRight = Str(tags.Get("tiger:zip_right"));
    for (const auto& nr : w.nodes()) {
      RawNode rn;
      rn.id = nr.ref();
      rn.valid = nr.location().valid();
      if (rn.valid) rn.at = At(nr.location());
      r.nodes.push_back(rn);
    }
    raw_.roads.push_back(std::move(r));
  }

  void relation(const osmium::Relation& r) {
    const char* type = r.tags().get_value_by_key("type");
    if (type && (std::strcmp(type, "multipolygon") == 0 || std::strcmp(type, "boundary") == 0)) {
      const OsmiumTags tags(r.tags());
      if (ClassifyArea(tags).classCode != 0 || IsStateBoundary(tags)) ++multipolygons_;
    }
  }

  void area(const osmium::Area& a) {
    const OsmiumTags tags(a.tags());
    const AreaClass cls = ClassifyArea(tags);
    const bool state = IsStateBoundary(tags);
    if (cls.classCode == 0 && !state) return;
    std::vector<std::vector<geoPoint>> rings;
    for (const auto& outer : a.outer_rings()) {
      rings.emplace_back();
      for (const auto& nr : outer) rings.back().push_back(At(nr.location()));
      for (const auto& inner : a.inner_rings(outer)) {
        rings.emplace_back();
        for (const auto& nr : inner) rings.back().push_back(At(nr.location()));
      }
    }
    // A multipolygon that cannot be assembled still arrives, without rings.
    if (rings.empty()) return;
    if (!a.from_way()) ++assembled_;
    if (state) {
      Group g;
      g.classCode = 0x118B0840;
      const char* iso = tags.Get("ISO3166-2");
      const char* ref = tags.Get("ref");
      g.name = iso && std::strlen(iso) > 3 ? std::string(iso + 3) : ref ? ref : Str(tags.Get("name"));
      g.rings = std::move(rings);
      store_.states.push_back(std::move(g));
      return;
    }
    Feature f;
    f.classCode = cls.classCode;
    f.geometry = Geometry::kArea;
    f.name = Str(tags.Get("name"));
    for (auto& ring : rings) {
      f.ringStarts.push_back(static_cast<std::uint32_t>(f.points.size()));
      f.points.insert(f.points.end(), ring.begin(), ring.end());
    }
    f.osmType = a.from_way() ? 'w' : 'r';
    f.osmId = a.orig_id();
    const geoPoint labelAt = f.points.front();
    std::string name = f.name;
    store_.features.push_back(std::move(f));
    if (cls.labelCode != 0 && !name.empty()) {
      Feature label;
      label.classCode = cls.labelCode;
      label.geometry = Geometry::kPoint;
      label.name = name;
      label.points.push_back(Centre(store_.features.back(), labelAt));
      label.osmType = store_.features.back().osmType;
      label.osmId = store_.features.back().osmId;
      store_.features.push_back(std::move(label));
    }
  }

  std::size_t broken() const { return multipolygons_ > assembled_ ? multipolygons_ - assembled_ : 0; }

 private:
  static bool IsStateBoundary(const Tags& t) {
    const char* b = t.Get("boundary");
    const char* level = t.Get("admin_level");
    return b && level && std::strcmp(b, "administrative") == 0 && std::strcmp(level, "4") == 0;
  }

  // The middle of an area's outer ring's box: where its label goes.
  static geoPoint Centre(const Feature& f, geoPoint fallback) {
    const std::size_t end = f.ringStarts.size() > 1 ? f.ringStarts[1] : f.points.size();
    if (end == 0) return fallback;
    std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
    for (std::size_t i = 0; i < end; ++i) {
      x0 = std::min(x0, f.points[i].x);
      x1 = std::max(x1, f.points[i].x);
      y0 = std::min(y0, f.points[i].y);
      y1 = std::max(y1, f.points[i].y);
    }
    return geoPoint{x0 / 2 + x1 / 2, y0 / 2 + y1 / 2};
  }

  void Addresses(const Tags& tags, geoPoint at) {
    const char* postcode = tags.Get("addr:postcode");
    if (postcode) raw_.zipSamples.push_back({postcode, at});
    if (const char* city = tags.Get("addr:city")) raw_.cities.push_back({city, Str(postcode), at});
    if (const char* state = tags.Get("addr:state")) ++raw_.stateVotes[state];
    const std::uint32_t number = HouseNumberOf(tags.Get("addr:housenumber"));
    const char* street = tags.Get("addr:street");
    if (number != 0 && street) raw_.houses.push_back({number, street, at, false});
  }

  // The two ends of an interpolation way are numbered nodes; the numbers they
  // carry are noted again as interpolation ends, which rule over loose
  // house numbers.
  void Interpolation(const osmium::Way& w) {
    if (w.nodes().size() < 2) return;
    interpolationEnds_.insert(w.nodes().front().ref());
    interpolationEnds_.insert(w.nodes().back().ref());
  }

 public:
  std::set<std::int64_t> interpolationEnds_;

 private:
  FeatureStore& store_;
  RawData& raw_;
  std::size_t multipolygons_ = 0;
  std::size_t assembled_ = 0;
};

// Marks the house numbers standing on interpolation ends. The ends are known
// only once the ways were read, after their nodes: a third light pass over
// the nodes picks them out.
class InterpolationEnds : public osmium::handler::Handler {
 public:
  InterpolationEnds(const std::set<std::int64_t>& ends, RawData& raw) : ends_(ends), raw_(raw) {}
  void node(const osmium::Node& n) {
    if (!n.location().valid() || ends_.count(n.id()) == 0) return;
    const std::uint32_t number = HouseNumberOf(n.tags().get_value_by_key("addr:housenumber"));
    const char* street = n.tags().get_value_by_key("addr:street");
    if (number != 0 && street) raw_.houses.push_back({number, street, At(n.location()), true});
  }

 private:
  const std::set<std::int64_t>& ends_;
  RawData& raw_;
};

void ComputeBounds(FeatureStore& store, const osmium::Box& header) {
  std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
  for (const auto& f : store.features) {
    for (const auto& p : f.points) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
  }
  if (x0 > x1 && header.valid()) {
    const geoPoint a = At(header.bottom_left());
    const geoPoint b = At(header.top_right());
    x0 = a.x;
    x1 = b.x;
    y0 = b.y;
    y1 = a.y;
  }
  if (x0 > x1) x0 = y0 = x1 = y1 = 0;
  store.bounds = geoRect{x0, y0, x1, y1};
}

}  // namespace
}  // namespace osm

namespace {

// The passes of the import read the input again from its start, through one
// of the two sources below.

// A file: each pass opens the library's reader on it, which reads, unpacks
// and parses on threads of its own while this thread applies the handlers,
// so that a large extract never sits in memory whole.
class FileSource {
 public:
  explicit FileSource(const std::string& path) : file_(path) {}

  template <typename... Handlers>
  osmium::io::Header Pass(osmium::osm_entity_bits::type which, Handlers&&... handlers) {
    osmium::io::Reader reader{file_, which};
    osmium::io::Header header = reader.header();
    osmium::apply(reader, handlers...);
    reader.close();
    return header;
  }

 private:
  osmium::io::File file_;
};

// Bytes already in memory: parsed once, on this thread, into buffers that
// every pass walks. The reader would start a reading thread and a parsing
// thread for each pass, which for small inputs (the fuzzer's) cost far more
// than the parse; its parser, fed the unpacked bytes through its input
// queue, does the same work here. (PBF blocks are still decoded on the
// library's shared pool, whose threads live as long as the process.)
class MemorySource {
 public:
  MemorySource(const void* data, std::size_t size, const std::string& format) {
    namespace detail = osmium::io::detail;
    const osmium::io::File file{static_cast<const char*>(data), size, format};
    file.check();
    const auto decompressor =
        osmium::io::CompressionFactory::instance().create_decompressor(file.compression(), file.buffer(),
                                                                       file.buffer_size());
    detail::future_string_queue_type input;  // no bound: the whole input goes in first
    for (std::string chunk = decompressor->read(); !chunk.empty(); chunk = decompressor->read()) {
      detail::add_to_queue(input, std::move(chunk));
    }
    decompressor->close();
    detail::add_end_of_data_to_queue(input);

    detail::future_buffer_queue_type output;
    std::promise<osmium::io::Header> headerPromise;
    std::future<osmium::io::Header> headerFuture = headerPromise.get_future();
    std::atomic<std::size_t> offset{0};
    detail::parser_arguments args{osmium::thread::Pool::default_instance(),
                                  -1,
                                  input,
                                  output,
                                  headerPromise,
                                  &offset,
                                  osmium::osm_entity_bits::all,
                                  osmium::io::read_meta::yes,
                                  osmium::io::buffers_type::any,
                                  false};
    {
      // The parser names the thread it runs on after itself.
      const ThreadNameKept keep;
      detail::ParserFactory::instance().get_creator_function(file)(args)->parse();
    }
    // The buffers in the order the reader would hand them out: a buffer that
    // grew holds its earlier parts as nested buffers, oldest last in line.
    // A parse error comes out of the queue as the exception it was.
    detail::queue_wrapper<osmium::memory::Buffer> buffers{output};
    for (osmium::memory::Buffer b = buffers.pop(); !detail::at_end_of_data(b); b = buffers.pop()) {
      while (b.has_nested_buffers()) {
        std::unique_ptr<osmium::memory::Buffer> nested{b.get_last_nested()};
        if (nested->committed() > 0) buffers_.push_back(std::move(*nested));
      }
      if (b.committed() > 0) buffers_.push_back(std::move(b));
    }
    header_ = headerFuture.get();
  }

  // Every pass sees every entity: the handlers of a pass over fewer kinds
  // have nothing to do with the others.
  template <typename... Handlers>
  osmium::io::Header Pass(osmium::osm_entity_bits::type /*which*/, Handlers&&... handlers) {
    for (osmium::memory::Buffer& b : buffers_) {
      for (auto& item : b) osmium::apply_item(item, handlers...);
    }
    osmium::apply_flush(handlers...);
    return header_;
  }

 private:
  class ThreadNameKept {
   public:
    ThreadNameKept() { prctl(PR_GET_NAME, name_, 0, 0, 0); }
    ~ThreadNameKept() { prctl(PR_SET_NAME, name_, 0, 0, 0); }
    ThreadNameKept(const ThreadNameKept&) = delete;
    ThreadNameKept& operator=(const ThreadNameKept&) = delete;

   private:
    char name_[17] = {};
  };

  std::vector<osmium::memory::Buffer> buffers_;
  osmium::io::Header header_;
};

// The import from a source; `name` names the input in the error. The source
// is made inside, so that a failure to open or parse it is an error too.
template <typename Source>
bool Import(const std::function<Source()>& open, const std::string& name, const ImportConfig& config,
            FeatureStore& store, std::string* error) {
  store = FeatureStore{};
  try {
    osm::RawData raw;
    Source source = open();

    osmium::TagsFilter areaTags{false};
    for (const char* key : {"natural", "landuse", "waterway", "leisure", "boundary", "water"}) {
      areaTags.add_rule(true, osmium::TagMatcher{key});
    }
    osmium::area::Assembler::config_type assemblerConfig;
    osmium::area::MultipolygonManager<osmium::area::Assembler> polygons{assemblerConfig, areaTags};
    source.Pass(osmium::osm_entity_bits::relation, polygons);
    polygons.prepare_for_lookup();

    using Index = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
    Index index;
    osmium::handler::NodeLocationsForWays<Index> locations{index};
    locations.ignore_errors();  // ways reaching outside the extract are cut, not refused

    osm::Collector collector(store, raw);
    auto areas = polygons.handler([&collector](osmium::memory::Buffer&& buffer) {
      osmium::apply(buffer, collector);
    });
    const osmium::io::Header header = source.Pass(osmium::osm_entity_bits::all, locations, collector, areas);
    store.stats.brokenMultipolygons = collector.broken();

    if (!collector.interpolationEnds_.empty()) {
      osm::InterpolationEnds ends(collector.interpolationEnds_, raw);
      source.Pass(osmium::osm_entity_bits::node, ends);
    }

    osm::BuildRoads(raw, store);
    osm::AssignAddressRanges(raw, store);
    osm::ComputeBounds(store, header.box());
    osm::BuildGroups(raw, config, store);
    osm::AddGroupFeatures(store);
    return true;
  } catch (const std::exception& e) {
    store = FeatureStore{};
    if (error) *error = std::string("cannot import ") + name + ": " + e.what();
  } catch (...) {
    store = FeatureStore{};
    if (error) *error = std::string("cannot import ") + name;
  }
  return false;
}

}  // namespace

bool ImportOsm(const std::string& path, const ImportConfig& config, FeatureStore& store,
               std::string* error) {
  return Import<FileSource>([&path] { return FileSource{path}; }, path, config, store, error);
}

bool ImportOsmBytes(const void* data, std::size_t size, const std::string& format, const ImportConfig& config,
                    FeatureStore& store, std::string* error) {
  return Import<MemorySource>([&] { return MemorySource{data, size, format}; }, "the " + format + " data", config,
                              store, error);
}

}  // namespace host
