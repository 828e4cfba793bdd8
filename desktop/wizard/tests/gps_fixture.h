// What the GPS transfer and GPS Device Setup tests share: the wizard's
// fixture with the host's GPS component, draw layers and routes listed,
// every serial port pointing nowhere but two simulated receivers on COM1
// and COM3, and one GPS device record (id 7 on COM1).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/drawlayer_host.h"
#include "host/gps_host.h"
#include "host/route_host.h"
#include "platform/serial.h"
#include "testing/simreceiver.h"
#include "wizard_fixture.h"

class GpsTest : public WizardTest {
 protected:
  static constexpr LONG kDevice = 7;

  void SetUp() override {
    for (unsigned n = 0; n <= platform::serial::kMaxDevicePort; ++n)
      noPorts_.push_back(std::make_unique<testing_support::ScopedEnv>(
          "QARN_COM" + std::to_string(n), testing_support::NoRealPorts::MissingPath()));
    com1_ = std::make_unique<testing_support::SimReceiver>();
    com3_ = std::make_unique<testing_support::SimReceiver>();
    com1_->AttachAs(1);
    com3_->AttachAs(3);
    WizardTest::SetUp();
    gps_ = std::make_unique<host::GpsHost>(F());
    layers_ = std::make_unique<host::DrawLayerHost>(F());
    routes_ = std::make_unique<host::RouteHost>(F());
    host::DesktopServices::Record record;
    record.name = "Trekker";
    record.id = kDevice;
    record.flags = 0x3F;
    record.waypointsPerRoute = 20;
    record.port = 1;
    S().AddRecord(record);
  }
  void TearDown() override {
    wizard_.reset();
    routes_.reset();
    layers_.reset();
    gps_.reset();
    WizardTest::TearDown();
    com3_.reset();
    com1_.reset();
    noPorts_.clear();
  }

  // A wizard that has read the host's records and connections, with the
  // record's device current.
  wizard::TransferWizard& W() {
    if (!wizard_) {
      wizard_ = std::make_unique<TestWizard>(Host(), "Swapkit", nullptr);
      wizard_->LoadProgramFolder();
      wizard_->LoadGpsDeviceRecords();
      wizard_->LoadGpsDevices();
      wizard_->SetCurrentDevice(kDevice);
    }
    return *wizard_;
  }

  // The host's calls from the GPS component and the message boxes, in order.
  std::vector<std::string> Exchange() const {
    std::vector<std::string> lines;
    for (const std::string& line : framework_->log())
      for (const char* prefix : {"GpsConnections_", "GpsTransfer_", "MessageBox("})
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }
  std::vector<std::string> Boxes() const { return Logged("MessageBox("); }

  std::vector<std::unique_ptr<testing_support::ScopedEnv>> noPorts_;
  std::unique_ptr<testing_support::SimReceiver> com1_, com3_;
  std::unique_ptr<host::GpsHost> gps_;
  std::unique_ptr<host::DrawLayerHost> layers_;
  std::unique_ptr<host::RouteHost> routes_;
  std::unique_ptr<TestWizard> wizard_;
};
