#pragma once
// A small FTP client: log-in, directory changes, listings and file downloads
// over a control connection and one data connection per transfer.
#include <functional>

#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"

class BNetEndpoint;

class CFtp {
public:
	enum : uint32 {
		FTP_LOGGED_IN = 2,
		FTP_PASSIVE = 4
	};

	enum ftp_mode {
		FTP_IMAGE = 0,
		FTP_ASCII = 1
	};

	// One reply of the server.
	class CReply {
	public:
		BString mText;	// every line, each followed by LF, CRs removed
		int16 mCode = 0;	// the first three characters as a number, else 0
		int16 mClass = 0;	// mCode / 100
	};

	// Bounds on what a server can make us hold: the bytes of one reply (its
	// Telnet commands included) and the Telnet commands answered in one.
	static constexpr int32 MAX_REPLY = 64 * 1024;
	static constexpr int32 MAX_TELNET_ANSWERS = 16;
	static constexpr int32 MAX_LISTING = 64 * 1024 * 1024;
	static constexpr int64 MAX_FILE = 1024LL * 1024 * 1024;
	// The default limit of connecting, of each wait for data, of each whole
	// reply and of the server's connection back in active mode.
	static constexpr bigtime_t TIME_LIMIT = 60000000;
	// A transfer that brings fewer bytes a second than this over a whole
	// window is given up.
	static constexpr int32 MIN_RATE = 1024;
	static constexpr bigtime_t RATE_WINDOW = 30000000;

	CFtp();
	// Closes both connections; sends nothing.
	~CFtp();
	CFtp(const CFtp&) = delete;
	CFtp& operator=(const CFtp&) = delete;

	void SetState(unsigned long bits);
	void ClearState(unsigned long bits);
	bool TestState(unsigned long bits) const;
	void SetPassive(bool passive);

	// Every blocking network call gives up as soon as go gives false.
	void SetGo(std::function<bool()> go);
	// Microseconds, for connecting, each read, each whole reply and each
	// accept; 0 or less restores the default.
	void SetTimeLimit(bigtime_t limit);
	// Bytes a second over a window of microseconds.
	void SetMinimumRate(int32 bytesPerSecond, bigtime_t window);

	// host may carry a port: "name:2121", "[::1]:2121". 0 or -1.
	int Connect(const char* host, const char* user, const char* password, bool passive);
	int Disconnect();
	int Cd(const char* directory);
	int Pwd(BString& path);
	// An argument (or command) holding CR or LF is refused: -1, nothing sent.
	int SendRequest(const char* command, const char* argument);
	int GetReplyLine(BString& line);
	int GetReply(CReply& reply);

	// Takes a block of a listing as it arrives; false ends the transfer.
	typedef std::function<bool(const char* data, size_t size)> TSink;

	int OpenDataConnection();
	int AcceptDataConnection();
	// The whole listing, at most MAX_LISTING bytes: 0, or -1.
	int Ls(BString& listing);
	// The listing handed to the sink as it arrives: 0, or -1 (also when the
	// sink ended it).
	int Ls(const TSink& sink);
	// The local file is complete or untouched: it is written beside and renamed.
	bool GetFile(const BString& remote, const BString& local, ftp_mode mode);

	// Whether the control connection is there and the server has not closed
	// it, no read on it failed and no reply overran its bound.
	bool Connected() const;

private:
	BNetEndpoint* mControl = nullptr;
	BNetEndpoint* mData = nullptr;
	uint32 mState = 0;

	BNetEndpoint* NewEndpoint() const;
	void DropControl();
	void DropData();
	// One byte of the control connection: 1; 0 at its end (the line ends);
	// -1 when a stop, the time limit or the reply's bound dropped the
	// connection.
	int NextByte(uint8* byte);
	// The bound and the deadline of the reply about to be read, and their end.
	void StartReply();
	void EndReply();
	int ReadLine(BString& line);
	// Answers a Telnet offer or request with a refusal: 0, or -1 when it
	// could not be sent and the connection was dropped.
	int RefuseOption(uint8 command, uint8 option);
	// One block of a transfer: the bytes, 0 at its end, or a negative status,
	// B_TIMED_OUT when the transfer has been too slow.
	int32 ReceiveData(void* buffer, size_t size);
	// Sends the request and reads its reply: 0, or -1 when either failed.
	int Command(const char* command, const char* argument, CReply& reply);
	int OpenPassive();
	// EPSV (RFC 2428): the server names only a port, on the host we talk to.
	int OpenExtendedPassive();
	int ConnectDataToPeer(int port);
	int OpenActive();
	// The request of a transfer up to its data connection; firstReply gets
	// the server's answer to the request.
	int StartTransfer(const char* command, const char* argument, CReply& firstReply);
	// The completion reply, unless the first reply was already one: 0 or -1.
	int FinishTransfer(const CReply& firstReply);
	// After a failed receive: a stop or a silent server leaves the exchange
	// in an unknown state, so the control connection goes too.
	void ReceiveFailed(int32 status);

	std::function<bool()> mGo;
	bigtime_t mTimeLimit = TIME_LIMIT;
	int32 mMinRate = MIN_RATE;
	bigtime_t mRateWindow = RATE_WINDOW;
	// The transfer's current window: its start and the bytes in it.
	bigtime_t mWindowStart = 0;
	int64 mWindowBytes = 0;
	int32 mReplyBytesLeft = MAX_REPLY;
	int32 mTelnetAnswersLeft = MAX_TELNET_ANSWERS;
	bool mControlBroken = false;
	char mInput[512];
	int32 mInputSize = 0;
	int32 mInputPos = 0;
};
