// The FTP client's reply reader on whatever a server sends: the input is the
// whole stream of the control connection, from the greeting on, while the
// client logs in and asks for the folder, changes folders and reads replies.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ftp/CFtp.h"
#include "fuzz/FuzzServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const int listener = fuzz_server::Listen();
	static const std::string host = "127.0.0.1:" + std::to_string(fuzz_server::Port(listener));
	const std::string stream(reinterpret_cast<const char*>(data), size);
	fuzz_server::Run server(listener, [&stream](int connection) {
		fuzz_server::SendAll(connection, stream);
		shutdown(connection, SHUT_WR);
		fuzz_server::Drain(connection);
	});
	CFtp ftp;
	ftp.SetTimeLimit(2000000);
	if (ftp.Connect(host.c_str(), "anonymous", "pw", true) == 0) {
		for (int i = 0; i < 8 && ftp.Connected(); i++) {
			BString path;
			if (ftp.Pwd(path) == 0 && path.IsEmpty())
				abort();
			ftp.Cd("folder");
			CFtp::CReply reply;
			ftp.GetReply(reply);
			if (reply.mClass != reply.mCode / 100 || reply.mText.Length() > CFtp::MAX_REPLY + 64)
				abort();
		}
	}
	return 0;
}
