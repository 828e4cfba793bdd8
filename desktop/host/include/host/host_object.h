// The host program as map production reaches it: an object that hands out
// its services by interface identifier, its map object, and the data
// drivers it registers. Map production calls nothing else of the host.
//
// Services (QueryService answers null for an identifier it does not know):
//   kIidProgress  HostProgress: request 10030 hands over the address of the
//                 serializer's line-flag setting (the host may write it);
//                 Refresh shows progress; a cancel can be asked for (tests).
//   kIidPostal    HostPostal: a ZIP code, as a number, to its town and a key.
//   kIidRegion    HostRegion: a key and a country to the region.
//   kIidPhone     HostPhone: request 7 gives a feature's phone number.
//   kIidMap       HostMapInterface: its fourth operation gives the map object.
// GetProductData("?ProductData.RoutingConnectivity") writes the routing
// connectivity folder of the map's road sources (once) and answers its path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host_map.h"
#include "host/store.h"

namespace host {

inline constexpr char kIidProgress[] = "{C2EF7C81-C02A-11D2-A381-00609778AE54}";
inline constexpr char kIidPostal[] = "{F61CDB81-144D-11D3-803E-00105A087C88}";
inline constexpr char kIidRegion[] = "{882AB661-5FBB-11D3-803E-00105A087C88}";
inline constexpr char kIidPhone[] = "{B5BF7589-4412-11D3-95C6-009027172579}";
inline constexpr char kIidMap[] = "{3C4C4883-CAFB-11D2-A581-00105A21C7E5}";
inline constexpr char kRoutingConnectivity[] = "?ProductData.RoutingConnectivity";
inline constexpr std::int32_t kRequestLineFlag = 10030;
inline constexpr std::int32_t kRequestPhone = 7;

class HostProgress {
 public:
  virtual ~HostProgress() = default;
  // 10030: `data` is the address of a signed 32-bit setting the host may
  // change while it lives; 0 answered. Other requests: -1.
  virtual int Request(std::int32_t code, void* data) = 0;
  virtual void Refresh(std::int32_t percent) = 0;
  virtual bool CancelRequested() const = 0;
};

class HostPostal {
 public:
  virtual ~HostPostal() = default;
  // 0 with the town (8-bit text) and a key, or -1 for a code the host does not know.
  virtual int TownOfZip(std::int32_t zip, std::string* town, std::uint32_t* key) = 0;
};

class HostRegion {
 public:
  virtual ~HostRegion() = default;
  // 0 with the region of a key TownOfZip gave, or -1.
  virtual int RegionOf(std::uint32_t key, const char* country, std::string* region) = 0;
};

class HostPhone {
 public:
  virtual ~HostPhone() = default;
  // Request 7: the phone number of the feature (id pair and class code, as
  // picked), empty when it has none; -1 for an unknown feature or request.
  virtual int Request(std::int32_t code, std::uint32_t id1, std::uint32_t id2, std::uint32_t classCode,
                      std::int32_t flag, std::string* number) = 0;
};

class HostMapInterface {
 public:
  virtual ~HostMapInterface() = default;
  virtual int Reserved1() { return -1; }
  virtual int Reserved2() { return -1; }
  virtual int Reserved3() { return -1; }
  // The fourth operation: the drawing engine object.
  virtual HostMap* GetDrawingEngine() = 0;
};

class HostObject final : HostProgress, HostPostal, HostRegion, HostPhone, HostMapInterface {
 public:
  // `connectivityFolder` is where the routing connectivity folder goes when
  // it is asked for.
  explicit HostObject(std::string connectivityFolder);
  ~HostObject() override;

  // Imports an extract as a data source of the map (source numbers from 1;
  // its "ZTS.DataDriver.Vect.IndexFile" is the path). False with a message
  // when the import fails.
  bool AddExtract(const std::string& path, const ImportConfig& config, std::string* error);

  HostMap& map() { return map_; }
  // The service of an interface identifier, or null.
  void* QueryService(const std::string& iid);
  int GetProductData(const std::string& name, std::string* value);

  // Tests: ask for a cancel; the line-flag setting handed over by 10030.
  void SetCancelRequested(bool on) { cancel_ = on; }
  std::int32_t* lineFlagSetting() const { return lineFlag_; }
  int refreshes() const { return refreshes_; }

 private:
  int Request(std::int32_t code, void* data) override;
  void Refresh(std::int32_t percent) override;
  bool CancelRequested() const override { return cancel_; }
  int TownOfZip(std::int32_t zip, std::string* town, std::uint32_t* key) override;
  int RegionOf(std::uint32_t key, const char* country, std::string* region) override;
  int Request(std::int32_t code, std::uint32_t id1, std::uint32_t id2, std::uint32_t classCode,
              std::int32_t flag, std::string* number) override;
  HostMap* GetDrawingEngine() override { return &map_; }

  struct Postal {
    std::int32_t zip;
    std::string town, region;
  };

  HostMap map_;
  std::vector<std::unique_ptr<HostSource>> sources_;
  std::vector<Postal> postal_;
  std::string connectivityFolder_;
  bool connectivityWritten_ = false;
  bool cancel_ = false;
  std::int32_t* lineFlag_ = nullptr;
  int refreshes_ = 0;
};

// Registers the host's vector data driver under "Vector98Blocks" and
// "vector98": it makes data sources from "ZTS.DataDriver.Vect.IndexFile" (the
// path of an extract, imported once per path), carrying
// "ZTS.DataDriver.Vect.MagmapMode" and "ZTS.DataDriver.Vect.MagmapString"
// (texts: each value in the set is a pointer to a zero-terminated text).
// Its "ZTS.DataDriver.ParameterDefinitions" lists those three parameters,
// to be carried, and "ZTS.DataDriver.Vect.ReturnAddresses", not carried.
void RegisterHostDrivers();

}  // namespace host
