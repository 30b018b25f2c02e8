// A whole update against a server of our own whose listings are the input:
// the archive's listing, then each type folder's, split at NUL bytes (the
// folders take the pieces in turn). Whatever the listings hold, the run ends,
// it says whether it wrote a list, and a list it writes reads back.
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzServer.h"
#include "registered/CRegistryUpdate.h"
#include "registry/CMediaTypeList.h"

namespace {

// More listings than this and the server says no.
constexpr int MAX_LISTS = 32;

std::vector<std::string> Pieces(const std::string& input)
{
	std::vector<std::string> pieces;
	size_t start = 0;
	while (true) {
		const size_t end = input.find('\0', start);
		pieces.push_back(input.substr(start, end == std::string::npos ? end : end - start));
		if (end == std::string::npos)
			return pieces;
		start = end + 1;
	}
}

std::string PassiveReply(int port)
{
	return "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + ","
		+ std::to_string(port % 256) + ")\r\n";
}

// Answers every request the update makes; the listings come from the pieces.
void Serve(int control, const std::vector<std::string>& pieces)
{
	fuzz_server::SendAll(control, "220 ready\r\n");
	int lists = 0;
	int data = -1;
	while (true) {
		const std::string line = fuzz_server::ReadLine(control);
		const std::string command = line.substr(0, line.find(' '));
		if (line.empty() || command == "QUIT")
			break;
		if (command == "USER") {
			fuzz_server::SendAll(control, "230 in\r\n");
		} else if (command == "PASV") {
			if (data >= 0)
				close(data);
			data = fuzz_server::Listen();
			fuzz_server::SendAll(control, PassiveReply(fuzz_server::Port(data)));
		} else if (command == "LIST" && data >= 0 && lists < MAX_LISTS) {
			fuzz_server::SendAll(control, "150 here\r\n");
			const int connection = fuzz_server::Accept(data);
			const size_t piece = lists == 0 ? 0 : 1 + (lists - 1) % std::max<size_t>(1,
				pieces.size() - 1);
			lists++;
			if (connection >= 0) {
				fuzz_server::SendAll(connection, piece < pieces.size() ? pieces[piece] : "");
				close(connection);
			}
			close(data);
			data = -1;
			fuzz_server::SendAll(control, "226 done\r\n");
		} else if (command == "LIST") {
			fuzz_server::SendAll(control, "550 no more\r\n");
		} else {
			fuzz_server::SendAll(control, command == "TYPE" ? "200 ok\r\n" : "250 ok\r\n");
		}
	}
	if (data >= 0)
		close(data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
	static const int listener = fuzz_server::Listen();
	static const std::string host = "127.0.0.1:" + std::to_string(fuzz_server::Port(listener));
	static const std::string folder = [] {
		std::string path = std::filesystem::temp_directory_path() / "tw-fuzz-update-XXXXXX";
		return std::string(mkdtemp(path.data()));
	}();
	const std::string output = folder + "/mimetypes";
	std::filesystem::remove(output);
	const std::vector<std::string> pieces = Pieces(std::string(reinterpret_cast<const char*>(input),
		size));
	{
		fuzz_server::Run server(listener, [&pieces](int control) { Serve(control, pieces); });
		std::atomic<int32> top{0};
		std::atomic<int32> sub{0};
		CRegistryUpdate update(host.c_str(), "anonymous", "pw", nullptr, &top, &sub);
		update.SetSource(CRegistryUpdate::SOURCE_FTP);
		update.SetOutputFolder(folder.c_str());
		update.SetTimeLimit(2000000);
		// -1 (no list) is a fair answer to a broken archive.
		const int32 result = update.Run();
		if (update.Written() != std::filesystem::exists(output)
			|| update.Written() != (result == 0))
			abort();
	}
	if (std::filesystem::exists(output)) {
		CMediaTypeList list;
		if (!list.LoadFile(output.c_str()))
			abort();
	}
	return 0;
}
