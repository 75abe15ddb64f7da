/*
 * Implements the whole engine interface with calls that return at once, so window code can run
 * without a server or a network. Commands are dropped, and the sink passed to SetSink is not kept,
 * so no notice ever comes back from this class. Queries answer from the two public records, Me and
 * Room, or with null or zero. A test fills those records before the window reads them and
 * overrides the calls it wants to follow.
 */
#pragma once
// An engine that does nothing and hands out its own and room records, for
// tests and benchmarks of the windows above it: a fake overrides only the
// calls it wants to see.

#include "room/clientengine.h"
#include "room/roomrecords.h"

class TNullEngine : public IClientEngine {
 public:
  // Nothing is counted, and Release never deletes: whoever creates the engine decides how long it
  // lives.
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  void SetSink(IClientViewSink*) override {}
  void AddServer(uint32_t) override {}
  void ClearServers() override {}
  void EnterRoom(uint32_t, uint32_t, const char*, const char*, uint16_t, uint8_t,
                 uint32_t) override {}
  void LeaveRoom() override {}
  void RequestMic(int32_t) override {}
  void InviteToMic(int32_t, uint32_t) override {}
  void LeaveMic() override {}
  void DropFromMic(uint32_t) override {}
  void Reserved10() override {}
  void SendChatText(uint32_t, const char*, uint8_t, uint8_t, const char*) override {}
  void GiveGift(uint32_t, int32_t, int32_t, const char*, uint8_t) override {}
  void GiveCheque(uint32_t, int32_t, int32_t, const char*) override {}
  // Points into this object, so a change a test makes to Me shows without another call, and the
  // pointer is good only as long as the engine.
  const TRoomSelfInfo* GetMyInfo() override { return &Me; }
  // No user is ever found, whatever the number; a test that needs one overrides this.
  const TRoomUserInfo* GetUserInfo(uint32_t) override { return nullptr; }
  void ChangeMyInfo(const char*, const char*, const char*, int16_t) override {}
  void ExchangePoints(int32_t) override {}
  void PlayDice(int32_t) override {}
  void AddFavorite() override {}
  void QueryUserDetail(uint32_t) override {}
  void SealUser(uint32_t, int32_t, const char*) override {}
  void ClearSeal(uint32_t, const char*) override {}
  void QueryUserIP(uint32_t) override {}
  void AddTempManager(uint32_t) override {}
  void RemoveTempManager(uint32_t) override {}
  void AddRoomManager(uint32_t) override {}
  void ManageUser(int32_t, uint32_t) override {}
  void SendRoomNotice(const char*) override {}
  void SendSystemNotice(const char*) override {}
  void SendLoudspeaker(const char*, uint8_t) override {}
  const TRoomInfo* GetRoomInfo() override { return &Room; }
  const TRoomTexts* GetRoomTexts() override { return nullptr; }
  void SaveRoomInfo(const TRoomInfo*, uint8_t, const TRoomTexts*, uint8_t) override {}
  void RequestPrivateVideo(uint32_t) override {}
  void CloseUserVideo(uint32_t) override {}
  void CutMicViewer(uint32_t) override {}
  void AnswerPrivateVideo(uint32_t, uint8_t) override {}
  void MuteUser(uint32_t, int32_t, uint32_t, uint8_t) override {}
  void ReleaseEngine() override {}
  void ShakeUser(uint32_t) override {}
  // Returns zero and leaves the buffer as it was.
  int32_t GetMediaTicket(uint32_t, uint8_t*, int32_t) override { return 0; }

  // The braces set the fields without defaults of their own to zero, so a test fills in only what
  // it needs.
  TRoomSelfInfo Me{};
  TRoomInfo Room{};
};
