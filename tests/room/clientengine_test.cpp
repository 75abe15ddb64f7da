// The engine interface is a binary contract with a library built apart from
// the program: every operation and event must sit in its numbered slot.
#include "room/clientengine.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace {

#if defined(__GNUC__) && !defined(_WIN32) && (defined(__x86_64__) || defined(__i386__))
// Reading slots rests on how the compiler encodes member pointers, so it is done only on x86
// outside Windows; elsewhere the slot tests skip.
#define VELORA_CAN_READ_SLOTS 1
// With the Itanium C++ ABI a pointer to a virtual member holds 1 + the
// byte offset of its entry in the virtual table.
template <typename Method>
std::ptrdiff_t SlotOf(Method method) {
  // A member pointer is two words here, the encoded function and an adjustment of this; only the
  // first is read. A compiler with another size stops the build instead of giving false slots.
  static_assert(sizeof(Method) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t raw[2];
  std::memcpy(raw, &method, sizeof raw);
  // With 8-byte pointers the third entry lies at offset 16 and is encoded as 17: (17 - 1) / 8
  // gives slot 2.
  return (raw[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}
#endif

// AddRef and Release come first, so operation n sits in slot n + 1.
constexpr std::ptrdiff_t kFirstSlot = 2;

using Numbered = std::vector<std::pair<std::ptrdiff_t, int>>;

// EXPECT lets the loop go on, so one run names every misplaced operation. Operation 1 must be in
// slot 2, operation 40 in slot 41.
void ExpectNumberedSlots(const Numbered& numbered) {
  for (const auto& [slot, number] : numbered) {
    EXPECT_EQ(slot, kFirstSlot + number - 1) << "operation " << number << " is out of place";
  }
}

// The other two slot tests count from kFirstSlot = 2, which holds only while AddRef and Release
// take slots 0 and 1 in both interfaces.
TEST(ClientEngineInterface, CountingComesFirst) {
#ifdef VELORA_CAN_READ_SLOTS
  EXPECT_EQ(SlotOf(&IClientEngine::AddRef), 0);
  EXPECT_EQ(SlotOf(&IClientEngine::Release), 1);
  EXPECT_EQ(SlotOf(&IClientViewSink::AddRef), 0);
  EXPECT_EQ(SlotOf(&IClientViewSink::Release), 1);
#else
  // Skipped rather than passed, so the report shows that nothing was checked.
  GTEST_SKIP() << "virtual table slots are read only under the Itanium ABI";
#endif
}

TEST(ClientEngineInterface, FortyOperationsInOrder) {
#ifdef VELORA_CAN_READ_SLOTS
  using E = IClientEngine;
  // The numbers are the contract: a method inserted before EnterRoom would move it from slot 5 to
  // 6 and everything after it as well. Reserved10 keeps slot 11 filled so that SendChatText stays
  // in slot 12.
  ExpectNumberedSlots({
      {SlotOf(&E::SetSink), 1},
      {SlotOf(&E::AddServer), 2},
      {SlotOf(&E::ClearServers), 3},
      {SlotOf(&E::EnterRoom), 4},
      {SlotOf(&E::LeaveRoom), 5},
      {SlotOf(&E::RequestMic), 6},
      {SlotOf(&E::InviteToMic), 7},
      {SlotOf(&E::LeaveMic), 8},
      {SlotOf(&E::DropFromMic), 9},
      {SlotOf(&E::Reserved10), 10},
      {SlotOf(&E::SendChatText), 11},
      {SlotOf(&E::GiveGift), 12},
      {SlotOf(&E::GiveCheque), 13},
      {SlotOf(&E::GetMyInfo), 14},
      {SlotOf(&E::GetUserInfo), 15},
      {SlotOf(&E::ChangeMyInfo), 16},
      {SlotOf(&E::ExchangePoints), 17},
      {SlotOf(&E::PlayDice), 18},
      {SlotOf(&E::AddFavorite), 19},
      {SlotOf(&E::QueryUserDetail), 20},
      {SlotOf(&E::SealUser), 21},
      {SlotOf(&E::ClearSeal), 22},
      {SlotOf(&E::QueryUserIP), 23},
      {SlotOf(&E::AddTempManager), 24},
      {SlotOf(&E::RemoveTempManager), 25},
      {SlotOf(&E::AddRoomManager), 26},
      {SlotOf(&E::ManageUser), 27},
      {SlotOf(&E::SendRoomNotice), 28},
      {SlotOf(&E::SendSystemNotice), 29},
      {SlotOf(&E::SendLoudspeaker), 30},
      {SlotOf(&E::GetRoomInfo), 31},
      {SlotOf(&E::GetRoomTexts), 32},
      {SlotOf(&E::SaveRoomInfo), 33},
      {SlotOf(&E::RequestPrivateVideo), 34},
      {SlotOf(&E::CloseUserVideo), 35},
      {SlotOf(&E::CutMicViewer), 36},
      {SlotOf(&E::AnswerPrivateVideo), 37},
      {SlotOf(&E::MuteUser), 38},
      {SlotOf(&E::ReleaseEngine), 39},
      {SlotOf(&E::ShakeUser), 40},
  });
#else
  GTEST_SKIP() << "virtual table slots are read only under the Itanium ABI";
#endif
}

TEST(ClientEngineInterface, TwentyNineEventsInOrder) {
#ifdef VELORA_CAN_READ_SLOTS
  using S = IClientViewSink;
  // QueryTopGift, QueryGiftUnit and IsMessageMasked return an answer, yet are numbered among the
  // events, since a slot depends on declaration order alone. The last, 29, must be in slot 30.
  ExpectNumberedSlots({
      {SlotOf(&S::OnShowMessage), 1},    {SlotOf(&S::OnEnterSuccess), 2},
      {SlotOf(&S::OnBalance), 3},        {SlotOf(&S::OnEnterFailed), 4},
      {SlotOf(&S::OnTicker), 5},         {SlotOf(&S::OnRoomNote), 6},
      {SlotOf(&S::OnLoudspeaker), 7},    {SlotOf(&S::OnUserEnter), 8},
      {SlotOf(&S::OnUserLeave), 9},      {SlotOf(&S::OnMicState), 10},
      {SlotOf(&S::OnUserRole), 11},      {SlotOf(&S::OnUserName), 12},
      {SlotOf(&S::OnUserDetail), 13},    {SlotOf(&S::OnRoomName), 14},
      {SlotOf(&S::OnVideoOpen), 15},     {SlotOf(&S::OnVideoClose), 16},
      {SlotOf(&S::OnPrivateMicCut), 17}, {SlotOf(&S::OnDisconnect), 18},
      {SlotOf(&S::OnMessageToMe), 19},   {SlotOf(&S::OnColorWord), 20},
      {SlotOf(&S::OnUserMuted), 21},     {SlotOf(&S::OnGiftRecord), 22},
      {SlotOf(&S::OnMicViewer), 23},     {SlotOf(&S::OnUserSeal), 24},
      {SlotOf(&S::OnShake), 25},         {SlotOf(&S::QueryTopGift), 26},
      {SlotOf(&S::QueryGiftUnit), 27},   {SlotOf(&S::OnCityTitlesReset), 28},
      {SlotOf(&S::IsMessageMasked), 29},
  });
#else
  GTEST_SKIP() << "virtual table slots are read only under the Itanium ABI";
#endif
}

// The first three fields are stored low byte first and the last eight bytes as written: CAD39E0B
// becomes 0B 9E D3 CA, CF59 becomes 59 CF.
TEST(ClientEngineInterface, IdentitiesAreTheInterfaceGuids) {
  // {CAD39E0B-CF59-4349-A5EC-2BB004F049E1} and {83C12571-31B7-4D51-AD31-7C4F1B5A28AE}
  // in the byte order a GUID has in memory.
  const unsigned char engine[16] = {0x0B, 0x9E, 0xD3, 0xCA, 0x59, 0xCF, 0x49, 0x43,
                                    0xA5, 0xEC, 0x2B, 0xB0, 0x04, 0xF0, 0x49, 0xE1};
  const unsigned char sink[16] = {0x71, 0x25, 0xC1, 0x83, 0xB7, 0x31, 0x51, 0x4D,
                                  0xAD, 0x31, 0x7C, 0x4F, 0x1B, 0x5A, 0x28, 0xAE};
  // memcmp reads 16 bytes, so the type must be neither shorter nor padded.
  static_assert(sizeof(TEngineGuid) == 16);
  EXPECT_EQ(std::memcmp(&IClientEngine::IID, engine, 16), 0);
  EXPECT_EQ(std::memcmp(&IClientViewSink::IID, sink, 16), 0);
  EXPECT_FALSE(IClientEngine::IID == IClientViewSink::IID);
}

}  // namespace
