/*
 * Speaks the client side of FTP: commands and replies pass over one control connection, and each
 * listing or download gets a data connection of its own. A transfer opens the data connection
 * first, then sends its request, reads the first reply, moves blocks through ReceiveData, closes
 * the data connection and reads the completion reply. Commands and replies must stay in step, so
 * where a stop or a time limit breaks off an exchange the control connection is dropped, and
 * mControl may be null after any reply. Passive mode falls back to active by clearing FTP_PASSIVE,
 * which the later steps test again. The time limit, the byte bound and the minimum rate keep a
 * slow or endless server from holding the caller.
 */
#include "ftp/CFtp.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/OS.h"
#include "platform/net/BNetAddress.h"
#include "platform/net/BNetEndpoint.h"
#include "platform/storage/ReplaceFile.h"

namespace {

// Telnet commands that may turn up on the control connection.
const uint8 TELNET_EOF = 236;
// Each of these four is followed by one option byte, which ReadLine has to take off the input as
// well.
const uint8 TELNET_WILL = 251;
const uint8 TELNET_WONT = 252;
const uint8 TELNET_DO = 253;
const uint8 TELNET_DONT = 254;
// Introduces a Telnet command; sent twice in a row it stands for the data byte 255.
const uint8 TELNET_IAC = 255;

const char* const CLOSED_TEXT = "Remote host has closed the connection.\n";

// "230 Welcome" goes through 2 and 23 to 230. A line shorter than three characters, or with a
// non-digit among the first three, gives 0; the largest result, 999, fits an int16.
int16 ReplyCode(const BString& line)
{
	if (line.Length() < 3)
		return 0;
	int16 code = 0;
	for (int32 i = 0; i < 3; i++) {
		const char c = line[i];
		if (c < '0' || c > '9')
			return 0;
		code = static_cast<int16>(code * 10 + (c - '0'));
	}
	return code;
}

// A line break inside an argument would end the command early and make the server read the rest as
// a second command. Null counts as holding none, so commands without an argument pass.
bool HoldsLineBreak(const char* text)
{
	return text != nullptr && strpbrk(text, "\r\n") != nullptr;
}

// "host", "host:port", "[v6]:port" or a bare IPv6 address.
void SplitHost(const char* host, BString* name, int* port)
{
	*port = 0;
	const size_t length = strlen(host);
	// "[::1]" has five characters, of which the three between the brackets are the name.
	if (host[0] == '[' && length > 1 && host[length - 1] == ']')
		name->SetTo(host + 1, static_cast<int32>(length - 2));
	else
		name->SetTo(host);
	const char* colon = strrchr(host, ':');
	if (colon == nullptr)
		return;
	const bool bracketed = host[0] == '[' && colon > host && colon[-1] == ']';
	// More than one colon without brackets means a bare IPv6 address: in "::1" the first and the
	// last colon differ, so the whole text stays the name and the port stays 0.
	if (!bracketed && strchr(host, ':') != colon)
		return;
	char* end = nullptr;
	const long value = strtol(colon + 1, &end, 10);
	// Text that is no port from 1 to 65535 is left in the name: "host:21x" keeps its full text,
	// with port 0.
	if (colon[1] == '\0' || *end != '\0' || value <= 0 || value > 65535)
		return;
	*port = static_cast<int>(value);
	// In "[::1]:2121" the last colon is at offset 5, so 5 - 2 = 3 characters are copied from
	// behind the bracket.
	if (bracketed)
		name->SetTo(host + 1, static_cast<int32>(colon - host - 2));
	else
		name->SetTo(host, static_cast<int32>(colon - host));
}

// The port of an EPSV reply, "229 Entering Extended Passive Mode (|||6446|)":
// three delimiters, the port, the delimiter again (RFC 2428: any printable
// character but a digit); 0 when the reply holds none.
int ExtendedPassivePort(const char* text)
{
	const char* open = strchr(text, '(');
	if (open == nullptr)
		return 0;
	const char delimiter = open[1];
	if (delimiter < 33 || delimiter > 126 || isdigit(static_cast<unsigned char>(delimiter))
		|| open[2] != delimiter || open[3] != delimiter)
		return 0;
	const char* digits = open + 4;
	char* end = nullptr;
	const long port = strtol(digits, &end, 10);
	// strtol would skip blanks and accept a sign, so the first character must itself be a digit.
	if (end == digits || !isdigit(static_cast<unsigned char>(*digits)) || *end != delimiter
		|| port <= 0 || port > 65535)
		return 0;
	return static_cast<int>(port);
}

// In ASCII mode a CR is dropped and the byte after it taken as it is.
int32 DropCarriageReturns(const char* block, int32 size, char* copy)
{
	// "a\r\nb" becomes "a\nb". The result is never longer than the block, so a copy buffer of the
	// block's size is enough. A CR as the last byte is dropped without reading past the block.
	int32 length = 0;
	for (int32 i = 0; i < size; i++) {
		if (block[i] == '\r') {
			if (++i < size)
				copy[length++] = block[i];
		} else {
			copy[length++] = block[i];
		}
	}
	return length;
}

}

CFtp::CFtp()
{
}

CFtp::~CFtp()
{
	DropData();
	DropControl();
}

void CFtp::SetState(unsigned long bits)
{
	mState |= static_cast<uint32>(bits);
}

void CFtp::ClearState(unsigned long bits)
{
	mState &= ~static_cast<uint32>(bits);
}

// True when at least one of the given bits is set, not only when all are.
bool CFtp::TestState(unsigned long bits) const
{
	return (mState & bits) != 0;
}

void CFtp::SetPassive(bool passive)
{
	if (passive)
		SetState(FTP_PASSIVE);
	else
		ClearState(FTP_PASSIVE);
}

void CFtp::SetGo(std::function<bool()> go)
{
	mGo = std::move(go);
}

// Replies and accepts read the limit each time they start, but an endpoint is given it once, in
// NewEndpoint, so a connection already open keeps its old limit for single reads.
void CFtp::SetTimeLimit(bigtime_t limit)
{
	mTimeLimit = limit > 0 ? limit : TIME_LIMIT;
}

// A rate of 0 turns the check off, since no byte count falls below it.
void CFtp::SetMinimumRate(int32 bytesPerSecond, bigtime_t window)
{
	mMinRate = bytesPerSecond;
	mRateWindow = window;
}

bool CFtp::Connected() const
{
	// A connection the server closed keeps its endpoint until DropControl, so the pointer alone
	// does not tell.
	return mControl != nullptr && !mControlBroken;
}

// The caller owns the endpoint; it ends up in mControl or mData and is freed by DropControl or
// DropData.
BNetEndpoint* CFtp::NewEndpoint() const
{
	BNetEndpoint* endpoint = new BNetEndpoint(SOCK_STREAM);
	endpoint->SetTimeout(mTimeLimit);
	endpoint->SetGo(mGo);
	return endpoint;
}

void CFtp::DropControl()
{
	delete mControl;
	mControl = nullptr;
	mControlBroken = false;
	// Bytes left from the old connection would otherwise be read as the first reply of the next
	// one.
	mInputSize = mInputPos = 0;
	ClearState(FTP_LOGGED_IN);
}

void CFtp::DropData()
{
	delete mData;
	mData = nullptr;
}

int CFtp::Connect(const char* host, const char* user, const char* password, bool passive)
{
	SetPassive(passive);
	DropData();
	DropControl();
	mControl = NewEndpoint();
	BString name;
	int port = 0;
	SplitHost(host != nullptr ? host : "", &name, &port);
	if (port == 0)
		port = BNetAddress::ServicePort("ftp", "tcp");
	BNetAddress address;
	address.Resolve(name.String(), static_cast<unsigned short>(port), mGo, mTimeLimit);
	CReply reply;
	bool loggedIn = false;
	// GetReply gives 0 for a 421 the server sent itself, although the connection is dropped by
	// then, so the code is tested too.
	if (mControl->InitCheck() == B_OK && mControl->Connect(address) == B_OK
		&& GetReply(reply) == 0 && reply.mCode != 421 && reply.mClass != 5
		&& Command("USER", user, reply) == 0) {
		// 230 and 202 let the user in without a password; 331 asks for one.
		if (reply.mCode == 230 || reply.mCode == 202)
			loggedIn = true;
		else if (reply.mCode == 331)
			loggedIn = Command("PASS", password, reply) == 0 && reply.mClass == 2;
	}
	if (!loggedIn) {
		DropControl();
		return -1;
	}
	SetState(FTP_LOGGED_IN);
	return 0;
}

// Sends QUIT and reads the answer. The endpoint stays until the next Connect or the destructor,
// unless the exchange itself dropped it.
int CFtp::Disconnect()
{
	CReply reply;
	return Command("QUIT", nullptr, reply);
}

int CFtp::Cd(const char* directory)
{
	if (directory == nullptr || directory[0] == '\0')
		return -1;
	CReply reply;
	return Command("CWD", directory, reply) == 0 && reply.mClass == 2 ? 0 : -1;
}

int CFtp::Pwd(BString& path)
{
	path = "";
	CReply reply;
	if (Command("PWD", nullptr, reply) != 0 || reply.mClass != 2)
		return -1;
	const int32 first = reply.mText.FindFirst('"');
	const int32 last = reply.mText.FindLast('"');
	// In 257 "/pub" the quotes are at 4 and 9, so four characters are copied from 5. A single
	// quote mark or an empty pair gives -1, with path left empty.
	if (first < 0 || last <= first + 1)
		return -1;
	reply.mText.CopyInto(path, first + 1, last - first - 1);
	return 0;
}

// 0 means that a reply was read, not that it was favourable; callers test its class.
int CFtp::Command(const char* command, const char* argument, CReply& reply)
{
	if (SendRequest(command, argument) != 0)
		return -1;
	return GetReply(reply);
}

int CFtp::SendRequest(const char* command, const char* argument)
{
	if (mControl == nullptr || command == nullptr)
		return -1;
	if (HoldsLineBreak(command) || HoldsLineBreak(argument))
		return -1;
	BString line(command);
	if (argument != nullptr)
		line << " " << argument;
	line << "\r\n";
	const int32 sent = mControl->Send(line.String(), static_cast<size_t>(line.Length()), 0);
	// Part of the line may already be on its way, so no further command could follow it cleanly.
	if (sent == B_INTERRUPTED || sent == B_TIMED_OUT) {
		DropControl();
		return -1;
	}
	if (sent < 0) {
		mControlBroken = true;
		return -1;
	}
	return 0;
}

int CFtp::NextByte(uint8* byte)
{
	// Everything a reply brings counts, Telnet commands too.
	if (mReplyBytesLeft-- <= 0) {
		DropControl();
		return -1;
	}
	// One read may bring more than one line; what is left over serves the next calls.
	if (mInputPos == mInputSize) {
		const int32 received = mControl->Receive(mInput, sizeof(mInput), 0);
		if (received == B_INTERRUPTED || received == B_TIMED_OUT) {
			DropControl();
			return -1;
		}
		if (received <= 0) {
			mControlBroken = true;
			return 0;
		}
		mInputSize = received;
		mInputPos = 0;
	}
	*byte = static_cast<uint8>(mInput[mInputPos++]);
	return 1;
}

// The deadline covers the whole reply. The limit of single reads starts anew with each read, so a
// server sending a byte at a time could stretch a reply far beyond it.
void CFtp::StartReply()
{
	mReplyBytesLeft = MAX_REPLY;
	mTelnetAnswersLeft = MAX_TELNET_ANSWERS;
	if (mControl != nullptr)
		mControl->SetDeadline(system_time() + mTimeLimit);
}

void CFtp::EndReply()
{
	// Reading may have dropped the connection. If it is still there, the deadline must go, or
	// later calls would run out against an old one.
	if (mControl != nullptr)
		mControl->SetDeadline(B_INFINITE_TIMEOUT);
}

int CFtp::GetReplyLine(BString& line)
{
	StartReply();
	const int result = ReadLine(line);
	EndReply();
	return result;
}

int CFtp::ReadLine(BString& line)
{
	line = "";
	if (mControl == nullptr)
		return -1;
	while (true) {
		uint8 byte = 0;
		int state = NextByte(&byte);
		// 0 is the end of the connection and closes the line like a line feed, keeping what was
		// read; -1 means the connection was dropped.
		if (state <= 0)
			return state;
		if (byte == '\n' || byte == TELNET_EOF)
			return 0;
		if (byte == '\r')
			continue;
		if (byte != TELNET_IAC) {
			line += static_cast<char>(byte);
			continue;
		}
		uint8 command = 0;
		if ((state = NextByte(&command)) <= 0)
			return state;
		if (command == TELNET_WILL || command == TELNET_WONT
			|| command == TELNET_DO || command == TELNET_DONT) {
			uint8 option = 0;
			if ((state = NextByte(&option)) <= 0)
				return state;
			if (RefuseOption(command, option) != 0)
				return -1;
		} else if (command == TELNET_EOF) {
			return 0;
		} else {
			// The second byte of a doubled 255 arrives here and is kept as data.
			line += static_cast<char>(command);
		}
	}
}

// An offer (WILL, WONT) is answered with DONT and a request (DO, DONT) with WONT: 255 253 1 gets
// 255 252 1. Once the answers of this reply are used up, options are still read but passed over.
int CFtp::RefuseOption(uint8 command, uint8 option)
{
	// A server that offers options without end gets no more answers.
	if (mTelnetAnswersLeft <= 0)
		return 0;
	mTelnetAnswersLeft--;
	const uint8 refusal = command == TELNET_WILL || command == TELNET_WONT
		? TELNET_DONT : TELNET_WONT;
	const uint8 answer[3] = {TELNET_IAC, refusal, option};
	// A server that does not read what we send has gone wrong: the
	// connection ends rather than wait on it.
	if (mControl->Send(answer, sizeof(answer), MSG_DONTWAIT) != sizeof(answer)) {
		DropControl();
		return -1;
	}
	return 0;
}

int CFtp::GetReply(CReply& reply)
{
	reply = CReply();
	StartReply();
	BString line;
	int result = ReadLine(line);
	if (result == 0) {
		reply.mText << line << "\n";
		reply.mCode = ReplyCode(line);
		// The first line gives the code, and a hyphen in fourth place asks for another line:
		// "230-Hello" and "230 Done" make one reply with code 230.
		while (line.Length() >= 4 && line[3] == '-') {
			result = ReadLine(line);
			if (result != 0)
				break;
			reply.mText << line << "\n";
		}
	}
	EndReply();
	// A lost connection is given the code a server uses when it closes, so callers handle both
	// alike. A 421 the server sent keeps its own text.
	if (result == -1 && reply.mCode != 421) {
		reply.mText << CLOSED_TEXT;
		reply.mCode = 421;
	}
	if (reply.mCode == 421)
		DropControl();
	reply.mClass = static_cast<int16>(reply.mCode / 100);
	return result;
}

// Falling back calls this again with FTP_PASSIVE cleared, which leads to OpenActive; that never
// comes back here, so the recursion ends.
int CFtp::OpenDataConnection()
{
	DropData();
	mData = NewEndpoint();
	return TestState(FTP_PASSIVE) ? OpenPassive() : OpenActive();
}

int CFtp::OpenPassive()
{
	// PASV can name IPv4 addresses only.
	if (mControl != nullptr && !mControl->RemoteAddr().IsIPv4())
		return OpenExtendedPassive();
	// If the failed send dropped the control connection, the fallback ends at once, as OpenActive
	// gives -1 without one.
	if (SendRequest("PASV", nullptr) != 0) {
		ClearState(FTP_PASSIVE);
		return OpenDataConnection();
	}
	CReply reply;
	// A 421 from the server gives 0 but drops the connection, hence the null test before mControl
	// is used again.
	if (GetReply(reply) != 0 || mControl == nullptr)
		return -1;
	// A server that does not know PASV (500, 502) may know EPSV.
	if (reply.mCode == 500 || reply.mCode == 502)
		return OpenExtendedPassive();
	if (reply.mClass != 2)
		return -1;
	const int32 open = reply.mText.FindFirst('(');
	const char* numbers = reply.mText.String() + (open < 0 ? 0 : open + 1);
	// The last two numbers are the high and low byte of the port: 19,137 is 19 * 256 + 137 = 5001.
	// The first four are read only to reach them.
	int n[6] = {};
	if (sscanf(numbers, "%d,%d,%d,%d,%d,%d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]) < 6) {
		ClearState(FTP_PASSIVE);
		return OpenDataConnection();
	}
	// The data connection goes to the server we talk to, whatever address the
	// reply names: a server must not be able to send us to another host.
	return ConnectDataToPeer((n[4] & 0xff) * 256 + (n[5] & 0xff));
}

int CFtp::OpenExtendedPassive()
{
	if (SendRequest("EPSV", nullptr) != 0) {
		ClearState(FTP_PASSIVE);
		return OpenDataConnection();
	}
	CReply reply;
	if (GetReply(reply) != 0 || reply.mClass != 2 || mControl == nullptr)
		return -1;
	const int port = ExtendedPassivePort(reply.mText.String());
	if (port == 0) {
		ClearState(FTP_PASSIVE);
		return OpenDataConnection();
	}
	return ConnectDataToPeer(port);
}

// Needs both endpoints: the callers have tested mControl, and OpenDataConnection has made mData.
int CFtp::ConnectDataToPeer(int port)
{
	BNetAddress server = mControl->RemoteAddr();
	server.SetPort(static_cast<unsigned short>(port));
	return mData->Connect(server) == B_OK ? 0 : -1;
}

int CFtp::OpenActive()
{
	// PORT has room for an IPv4 address only.
	if (mControl == nullptr || !mControl->LocalAddr().IsIPv4())
		return -1;
	// Listen where the server reaches us, so the address we name is one it can
	// connect back to.
	BNetAddress local = mControl->LocalAddr();
	// Port 0 lets the system choose a free one, which LocalAddr tells after the bind.
	local.SetPort(0);
	if (mData->Bind(local) != B_OK)
		return -1;
	// Listening has to begin before PORT names the address, so that the server's connection finds
	// someone waiting.
	mData->Listen(5);
	char host[64];
	unsigned short port = 0;
	if (mData->LocalAddr().GetAddr(host, &port) != B_OK)
		return -1;
	BString argument(host);
	argument.ReplaceAll('.', ',');
	// The reverse of the PASV sum: port 5001 is sent as 19,137.
	argument << "," << static_cast<int32>(port >> 8) << "," << static_cast<int32>(port & 0xff);
	CReply reply;
	return Command("PORT", argument.String(), reply) == 0 && reply.mClass == 2 ? 0 : -1;
}

int CFtp::AcceptDataConnection()
{
	// In passive mode OpenDataConnection has already connected. The bit is tested now because a
	// fallback may have cleared it since Connect.
	if (TestState(FTP_PASSIVE))
		return 0;
	if (mData == nullptr || mControl == nullptr)
		return -1;
	const BNetAddress server = mControl->RemoteAddr();
	// One end for the whole loop, so connections from other hosts cannot lengthen the wait.
	const bigtime_t end = system_time() + mTimeLimit;
	while (system_time() < end) {
		// The time may run out between the loop's test and this call; the wait passed on stays at
		// least 1.
		BNetEndpoint* connection = mData->Accept(std::max<bigtime_t>(end - system_time(), 1));
		if (connection == nullptr)
			return -1;
		// Only the server we talk to may deliver the data.
		if (connection->RemoteAddr().SameHost(server)) {
			// The listening endpoint has done its work; from here mData carries the data, as in
			// passive mode.
			delete mData;
			mData = connection;
			return 0;
		}
		delete connection;
	}
	return -1;
}

int CFtp::StartTransfer(const char* command, const char* argument, CReply& firstReply)
{
	if (OpenDataConnection() != 0)
		return -1;
	// 1 (data to follow) and 2 (already complete) go on; 3 and above refuse the transfer.
	if (Command(command, argument, firstReply) != 0 || firstReply.mClass > 2)
		return -1;
	// The window starts after the first reply, so waiting for that does not count against the
	// rate.
	mWindowStart = system_time();
	mWindowBytes = 0;
	return AcceptDataConnection();
}

int32 CFtp::ReceiveData(void* buffer, size_t size)
{
	// The rate is judged only when bytes arrive; a silent server runs into the endpoint's own time
	// limit instead.
	const int32 received = mData->Receive(buffer, size, 0);
	if (received <= 0)
		return received;
	mWindowBytes += received;
	const bigtime_t elapsed = system_time() - mWindowStart;
	if (elapsed < mRateWindow)
		return received;
	// A trickle would hold the run for ever.
	if (mWindowBytes * 1000000 < static_cast<int64>(mMinRate) * elapsed)
		return B_TIMED_OUT;
	mWindowStart += elapsed;
	mWindowBytes = 0;
	return received;
}

int CFtp::FinishTransfer(const CReply& firstReply)
{
	// A server may answer the request with its completion at once.
	if (firstReply.mClass == 2)
		return 0;
	CReply reply;
	return GetReply(reply) == 0 && reply.mClass <= 2 ? 0 : -1;
}

void CFtp::ReceiveFailed(int32 status)
{
	DropData();
	if (status == B_INTERRUPTED || status == B_TIMED_OUT)
		DropControl();
}

int CFtp::Ls(BString& listing)
{
	listing = "";
	return Ls([&listing](const char* data, size_t size) {
		listing.Append(data, static_cast<int32>(size));
		// The block is appended before the test, so an oversized listing ends in -1 with the text
		// received so far still in place.
		return listing.Length() <= MAX_LISTING;
	});
}

int CFtp::Ls(const TSink& sink)
{
	int result = -1;
	CReply reply;
	// The reply has to be read, or LIST would take it for its own; its code is not looked at, so a
	// refused TYPE does not stop the listing.
	if (SendRequest("TYPE", "A") == 0)
		GetReply(reply);
	if (StartTransfer("LIST", nullptr, reply) == 0) {
		char buffer[512];
		int32 received = 0;
		bool ended = false;
		while (!ended && (received = ReceiveData(buffer, sizeof(buffer))) > 0)
			ended = !sink(buffer, static_cast<size_t>(received));
		// Closing comes before the completion reply: when the sink ended early, this tells the
		// server to stop sending.
		DropData();
		// B_ERROR is left to the completion reply to judge. After a sink's stop that reply is
		// still read, so the next command does not get it, but the result stays -1.
		if (received < 0 && received != B_ERROR)
			ReceiveFailed(received);
		else if (FinishTransfer(reply) == 0 && !ended)
			result = 0;
	}
	DropData();
	return result;
}

bool CFtp::GetFile(const BString& remote, const BString& local, ftp_mode mode)
{
	// The download replaces the target only when complete.
	ReplaceFile file;
	// Opened before anything is sent, so a local file that cannot be written costs no exchange
	// with the server.
	if (file.Open(local.String()) != B_OK)
		return false;
	CReply reply;
	if (SendRequest("TYPE", mode == FTP_ASCII ? "A" : "I") == 0)
		GetReply(reply);
	bool complete = false;
	if (StartTransfer("RETR", remote.String(), reply) == 0) {
		char block[8192];
		char copy[8192];
		bool failed = false;
		int64 total = 0;
		int32 received = 0;
		while ((received = ReceiveData(block, sizeof(block))) > 0) {
			int32 length = received;
			const char* bytes = block;
			if (mode == FTP_ASCII) {
				length = DropCarriageReturns(block, received, copy);
				bytes = copy;
			}
			// Counts the bytes meant for the file, after CRs are dropped, against MAX_FILE.
			total += length;
			if (total > MAX_FILE) {
				failed = true;
				break;
			}
			// A block holding only a CR leaves nothing to write. After a failed write the data is
			// still read on, but failed keeps the file from being committed.
			if (length > 0 && file.Write(bytes, static_cast<size_t>(length)) != length)
				failed = true;
		}
		DropData();
		if (received < 0 && received != B_ERROR) {
			ReceiveFailed(received);
			failed = true;
		}
		// A data connection closes the same way after a whole file as after one cut short; the
		// completion reply tells them apart.
		complete = !failed && FinishTransfer(reply) == 0;
	}
	DropData();
	return complete && file.Commit() == B_OK;
}
