#pragma once
// The socket session: one reliable, ordered message session over UDP with
// one server (the lobby or the bank server). The Quillnet library creates
// the object; the program hands it a sink, connects, sends and receives.
// Every sink call arrives on the thread that called Connect (the GUI
// thread), and the sink may call Close or Connect from inside a call.
//
// The interfaces are abstract classes with a fixed slot order and intrusive
// reference counting, as any interface crossing a library boundary. Their
// destructors are protected and not virtual, so the slot order is exactly
// the order of the declarations: objects die through Release only.

#include <cstdint>

// An interface identifier, laid out like the platform's GUID.
struct QuillnetGuid {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];

  friend bool operator==(const QuillnetGuid&, const QuillnetGuid&) = default;
};

// Results of QueryInterface.
inline constexpr int32_t kQuillnetOk = 0;
inline constexpr int32_t kQuillnetNoInterface = static_cast<int32_t>(0x80004002u);
inline constexpr int32_t kQuillnetNullPointer = static_cast<int32_t>(0x80004003u);

// {00000000-0000-0000-C000-000000000046}
inline constexpr QuillnetGuid IID_IQuillnetUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {8B0E3918-5139-48DA-BF40-BA95ADCE5964}
inline constexpr QuillnetGuid IID_IQuillnet = {
    0x8B0E3918, 0x5139, 0x48DA, {0xBF, 0x40, 0xBA, 0x95, 0xAD, 0xCE, 0x59, 0x64}};
// {55FCF8AA-526A-44C2-9AD1-040E07D68A2A}
inline constexpr QuillnetGuid IID_IQuillnetSink = {
    0x55FCF8AA, 0x526A, 0x44C2, {0x9A, 0xD1, 0x04, 0x0E, 0x07, 0xD6, 0x8A, 0x2A}};

// First byte of every application packet on the wire.
inline constexpr uint8_t kQuillnetApplicationMessage = 133;
// Longest payload Send accepts; a whole packet (identifier and payload) is
// at most kQuillnetMaxPacket bytes.
inline constexpr uint16_t kQuillnetMaxPayload = 10239;
inline constexpr uint16_t kQuillnetMaxPacket = kQuillnetMaxPayload + 1;
// The value a graceful disconnect carries. A peer that ends a session on
// purpose sends a value other than 0; a lost connection carries 0. Servers
// use this one.
inline constexpr uint32_t kQuillnetDisconnectNotice = 0x5155494Cu;

// The root of every interface of the library.
class IQuillnetUnknown {
 public:
  // Answers with an added reference, or kQuillnetNoInterface and null.
  virtual int32_t QueryInterface(const QuillnetGuid& iid, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IQuillnetUnknown() = default;
};

class IQuillnet;

// Callbacks of one session, implemented by the program's windows. Results
// are ignored by the library.
class IQuillnetSink : public IQuillnetUnknown {
 public:
  // Result 0: the server accepted the connection; 1: every attempt failed
  // (the session is already closed). Reserved is always 0.
  virtual int32_t OnConnect(int32_t Result, int32_t Reserved, IQuillnet* Socket) = 0;
  // An application message; Data (the payload after the identifier byte)
  // is valid only during the call. Len is above 0.
  virtual int32_t OnReceive(const void* Data, uint16_t Len, IQuillnet* Socket) = 0;
  // The server disconnected (Flag 1 when it had announced it, else 0), the
  // connection was lost, or Close was called with Notify.
  virtual int32_t OnClose(IQuillnet* Socket, int32_t Flag) = 0;

 protected:
  ~IQuillnetSink() = default;
};

class IQuillnet : public IQuillnetUnknown {
 public:
  // Releases the sink held so far; keeps Sink's IQuillnetSink when it has
  // one. True only when a sink is now held.
  virtual int32_t SetSink(IQuillnetUnknown* Sink) = 0;
  virtual int32_t Reserved1(int32_t a, int32_t b) = 0;
  // Four values that are 0 at creation and after every Close.
  virtual int32_t Query1() = 0;
  virtual int32_t Query2() = 0;
  virtual int32_t Query3() = 0;
  virtual int32_t Query4() = 0;
  // Ends any earlier session silently and starts connecting to Host (a
  // dotted address or a host name) and Port. True when the attempt was
  // started; the outcome arrives later as OnConnect.
  virtual int32_t Connect(const char* Host, uint16_t Port) = 0;
  virtual int32_t Reserved2(int32_t a, int32_t b) = 0;
  // Queues one application message of at most kQuillnetMaxPayload bytes,
  // reliable and ordered. False without a session or when too long.
  virtual int32_t Send(const void* Data, uint16_t Len) = 0;
  // Ends the session; packets not yet handed to the sink are dropped. With
  // Notify, the sink gets OnClose with the closing-notice flag. True when
  // there was a session.
  virtual int32_t Close(int32_t Notify) = 0;

 protected:
  ~IQuillnet() = default;
};

// The library's one export: a new object with a reference count of 0 (the
// caller takes the first reference), or null when memory runs out.
using TCreateQuillnet = IQuillnet* (*)();
inline constexpr char kCreateQuillnetExport[] = "CreateQuillnet";

// Shortened time-outs, for tests only: these environment variables may lower
// (never raise) the interval between connection attempts and the connection
// time-out, in milliseconds. Without them the defaults hold.
inline constexpr char kQuillnetAttemptIntervalVariable[] = "VELORA_QUILLNET_ATTEMPT_MS";
inline constexpr char kQuillnetTimeoutVariable[] = "VELORA_QUILLNET_TIMEOUT_MS";
