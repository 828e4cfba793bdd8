// The wizard's own codes: directions, device kinds, the object and save-as
// flags, and the item data of its lists' special entries. The device kinds
// are the wizard's, not the export settings' (there 1 is Palm OS).
#pragma once

namespace wizard {

// Direction.
inline constexpr int kSend = 1;
inline constexpr int kReceive = 2;

// Device kinds.
inline constexpr int kGpsReceiver = 1;
inline constexpr int kPalmOS = 2;
inline constexpr int kPocketPC = 4;
// Every kind this build supports.
inline constexpr int kSupportedKinds = kGpsReceiver | kPalmOS | kPocketPC;

// Send objects (one bit at a time).
inline constexpr int kSendRoutePoints = 1;
inline constexpr int kSendRouteDirections = 2;
inline constexpr int kSendDrawFile = 4;
inline constexpr int kSendWaypoints = 8;
inline constexpr int kSendTrack = 16;
inline constexpr int kSendUserPoints = 32;
inline constexpr int kSendHandheldMap = 64;
inline constexpr int kSendGpsLog = 128;

// Receive objects.
inline constexpr int kReceiveWaypoints = 1;
inline constexpr int kReceiveRoute = 2;
inline constexpr int kReceiveTrack = 4;
inline constexpr int kReceiveGpsLog = 8;

// Save as.
inline constexpr int kSaveDirectRoute = 1;
inline constexpr int kSaveWaypoints = 2;
inline constexpr int kSaveTrack = 4;
inline constexpr int kSaveRoad = 8;
inline constexpr int kSaveTrail = 16;
inline constexpr int kSaveDrawFile = 32;
inline constexpr int kSaveGpsLogFile = 64;
inline constexpr int kSaveGpsPoints = 128;
inline constexpr int kSaveUserPoints = 256;

// List item data: "< new >" and "< all >"; a host object id of none.
inline constexpr int kNewItem = -100;
inline constexpr int kAllItems = -200;
inline constexpr int kNoObjectId = -100;

// GPS device capability flags.
inline constexpr int kSendsRoutePoints = 0x01;
inline constexpr int kReceivesWaypoints = 0x02;
inline constexpr int kSendsRouteDirections = 0x04;
inline constexpr int kReceivesRoutes = 0x08;
inline constexpr int kSendsTracks = 0x10;
inline constexpr int kReceivesTracks = 0x20;

// Draw-layer types of the host.
inline constexpr int kLayerDrawFile = 0;
inline constexpr int kLayerRoad = 1;
inline constexpr int kLayerTrail = 2;
inline constexpr int kLayerWaypoints = 3;
inline constexpr int kLayerTrack = 4;

}  // namespace wizard
