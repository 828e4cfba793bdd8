// The size estimate of the selected areas (command 6) over a host map of two
// named streets, against figures worked by hand: each street is drawn as a
// line and its casing, and every draw meets the extract's state area (its
// fill and outline, five points each, no name); each primitive takes 124
// bytes of record, its name with its terminator and 8 bytes a point; the
// estimate is that display list / 4 x 3, divided first.
#include "component/size_estimate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "export_host.h"
#include "host/export_services.h"
#include "platform/variant.h"
#include "ztsym/ztsym.h"

namespace {

using platform::com::Variant;

std::uint32_t X(double lon) { return static_cast<std::uint32_t>((lon + 256.0) * 8388608.0 + 0.5); }
std::uint32_t Y(double lat) { return static_cast<std::uint32_t>((256.0 - lat) * 8388608.0 + 0.5); }

// The state area: 2 x (124 + 5 x 8) = 328.
// "Main" of two points: 328 + 2 x (124 + 5 + 16) = 618, estimate 154 x 3 =
// 462 (multiplied first it would be 463).
// "High Street" of three: 328 + 2 x (124 + 12 + 24) = 648, estimate 486.
constexpr LONG kMainEstimate = 462;
constexpr LONG kHighEstimate = 486;
const geoRect kAroundMain{X(9.518), Y(47.143), X(9.523), Y(47.138)};
const geoRect kAroundHigh{X(9.528), Y(47.154), X(9.533), Y(47.148)};

class SizeEstimate : public ExportHost {
 protected:
  void SetUp() override {
    ExportHost::SetUp();
    const std::string osm = (dir_.path() / "streets.osm").string();
    std::ofstream(osm) << R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6">
  <node id="1" lat="47.140" lon="9.520"/>
  <node id="2" lat="47.141" lon="9.521"/>
  <node id="3" lat="47.150" lon="9.530"/>
  <node id="4" lat="47.151" lon="9.531"/>
  <node id="5" lat="47.152" lon="9.530"/>
  <way id="10"><nd ref="1"/><nd ref="2"/><tag k="highway" v="secondary"/><tag k="name" v="Main"/></way>
  <way id="11"><nd ref="3"/><nd ref="4"/><nd ref="5"/><tag k="highway" v="secondary"/><tag k="name" v="High Street"/></way>
</osm>
)";
    std::string error;
    ASSERT_TRUE(host_.AddExtract(osm, {}, &error)) << error;
    cookie_ = Load();
    c_ = C(cookie_);
    ASSERT_NE(c_, nullptr);
  }
  void TearDown() override {
    if (cookie_) F().UnloadComponent(cookie_);
    ExportHost::TearDown();
  }
  LONG Command6() {
    Variant result;
    EXPECT_EQ(c_->KelvoExport_Component_Message(component_command::kEstimateSize, Variant(), Variant(), &result), S_OK);
    return result.vt == VT_I4 ? result.lVal : -1;
  }

  SHORT cookie_ = 0;
  CKelvoExport_Component* c_ = nullptr;
};

TEST_F(SizeEstimate, EachAreaIsWeighedAtZoom12AndTheViewComesBack) {
  host::ExportServices services(F(), host_);
  services.ListHostSources();
  host::ExportServices::DataSet relief;
  relief.name = "Shaded Relief West";
  services.AddDataSet(relief);
  host::ExportServices::DataSet quads;
  quads.name = "USGS Quad Border Polygons";
  services.AddDataSet(quads);
  services.SetDrawState(3, 4);
  host_.map().SetMagnification(15);
  const geoPoint centre{X(9.6), Y(47.2)};
  host_.map().SetCenter(centre);
  EXPECT_EQ(Command6(), 0) << "nothing selected";

  c_->areas().AddArea(kAroundMain, "Main", nullptr);
  c_->areas().AddArea(kAroundHigh, "High", nullptr);
  F().ClearLog();
  EXPECT_EQ(Command6(), kMainEstimate + kHighEstimate);
  EXPECT_EQ(c_->areas().AreaAt(0).SizeEstimate(), kMainEstimate);
  EXPECT_EQ(c_->areas().AreaAt(1).SizeEstimate(), kHighEstimate);
  // The draws kept every feature, the view went to zoom 12 at scale 1 for
  // each area, and everything came back.
  EXPECT_FALSE(symFullDataCalls(host_.map().GetSymContext()).empty());
  EXPECT_TRUE(symFullDataCalls(host_.map().GetSymContext()).back());
  int atTwelve = 0;
  for (const std::string& line : F().log())
    if (line.find("Map2D_Set_ViewRect(") == 0 && line.find(", 12, 1) = 0") != std::string::npos) ++atTwelve;
  EXPECT_EQ(atTwelve, 2);
  EXPECT_EQ(host_.map().GetMagnification(), 15);
  EXPECT_EQ(host_.map().GetCenter().x, centre.x);
  EXPECT_EQ(host_.map().GetCenter().y, centre.y);
  EXPECT_EQ(services.drawState(), (std::pair<LONG, LONG>{3, 4}));
  const auto& sets = services.dataSets();
  for (const auto& set : sets) EXPECT_TRUE(set.enabled) << set.name;
  const LONG reliefIndex = static_cast<LONG>(sets.size()) - 2;
  const std::string off = "DataServer_SetDataSetEnabled(" + std::to_string(reliefIndex) + ", 0) = 0";
  const std::string quadsOff = "DataServer_SetDataSetEnabled(" + std::to_string(reliefIndex + 1) + ", 0) = 0";
  int offs = 0;
  for (const std::string& line : F().log()) offs += line == off || line == quadsOff;
  EXPECT_EQ(offs, 4) << "both left out, for each area";
  EXPECT_EQ(std::count(F().log().begin(), F().log().end(), "DataServer_SetDataSetEnabled(0, 0) = 0"), 0)
      << "the streets stay";
}

// Without the host's data server nothing is weighed.
TEST_F(SizeEstimate, NoDataServerNoEstimate) {
  c_->areas().AddArea(kAroundMain, "Main", nullptr);
  EXPECT_EQ(Command6(), 0);
  EXPECT_EQ(c_->areas().AreaAt(0).SizeEstimate(), 0);
}

}  // namespace
