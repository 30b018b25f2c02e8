// CPU time of turning a registry of 2,500 records, in the shape of IANA's
// media-types.xml, into a "mimetypes" text as 16 KiB pieces arrive (best and
// mean of several runs), also behind a comment of nearly 1 MiB (the longest
// token a document may hold); and the time from a
// stop to the end of a download that waits for a server that never answers
// its TLS handshake.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/net/CHttpsFetch.h"
#include "registered/CRegistryXml.h"
#include "tests/common/RegistryDocument.h"

namespace {

const int RECORDS = 2500;
const int RUNS = 20;
const size_t PIECE = 16 * 1024;
const size_t LONG_COMMENT = 1024 * 1024 - 8192;

double CpuSeconds()
{
	rusage usage = {};
	getrusage(RUSAGE_SELF, &usage);
	return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
		+ static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Best and mean CPU time of reading xml in 16 KiB pieces into list.
void BenchRead(const char* what, const std::string& xml, const std::string& list, int runs)
{
	double best = 1e9;
	double total = 0;
	for (int run = 0; run < runs; run++) {
		std::atomic<int32> top{0};
		std::atomic<int32> sub{0};
		const double start = CpuSeconds();
		CRegistryXml reader(&top, &sub);
		bool fine = true;
		for (size_t at = 0; fine && at < xml.size(); at += PIECE)
			fine = reader.Add(xml.data() + at, std::min(PIECE, xml.size() - at));
		fine = fine && reader.Finish() && reader.Text().Std() == list;
		const double used = CpuSeconds() - start;
		if (!fine) {
			fprintf(stderr, "%s was not read right\n", what);
			return;
		}
		best = std::min(best, used);
		total += used;
	}
	printf("%s, %zu bytes: best %.1f ms, mean %.1f ms CPU (%d runs)\n", what, xml.size(),
		best * 1e3, total / runs * 1e3, runs);
}

void BenchParse()
{
	const RegistryDocument doc = MakeRegistryDocument(RECORDS);
	const std::string records = "registry of " + std::to_string(doc.mSubtypes) + " records";
	BenchRead(records.c_str(), doc.mXml, doc.mList, RUNS);
	// A token that spans many pieces: Qt's reader scans it again for each.
	std::string commented = doc.mXml;
	commented.insert(commented.find('\n') + 1, "<!-- " + std::string(LONG_COMMENT, 'x') + " -->\n");
	BenchRead((records + " after a comment of 1 MiB").c_str(), commented, doc.mList, RUNS);
}

// A listener that never accepts: the client's TLS hello goes unanswered.
int MuteListener(int* port)
{
	const int fd = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in address = {};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof(address);
	if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 8) != 0
		|| getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
		return -1;
	*port = ntohs(address.sin_port);
	return fd;
}

void BenchStop()
{
	int port = 0;
	const int mute = MuteListener(&port);
	if (mute < 0)
		return;
	double worst = 0;
	double total = 0;
	const int stops = 5;
	for (int run = 0; run < stops; run++) {
		std::atomic<bool> go{true};
		std::chrono::steady_clock::time_point stopped;
		CHttpsFetch fetch(("https://127.0.0.1:" + std::to_string(port) + "/").c_str());
		fetch.SetGo([&go] { return go.load(); });
		std::thread stopper([&] {
			std::this_thread::sleep_for(std::chrono::milliseconds(300));
			stopped = std::chrono::steady_clock::now();
			go = false;
		});
		fetch.Run([](const char*, size_t) { return true; });
		const auto end = std::chrono::steady_clock::now();
		stopper.join();
		const double took = std::chrono::duration<double>(end - stopped).count();
		worst = std::max(worst, took);
		total += took;
	}
	close(mute);
	printf("stop during the TLS handshake: mean %.0f ms, worst %.0f ms (%d stops)\n",
		total / stops * 1e3, worst * 1e3, stops);
}

}

int main(int argc, char** argv)
{
	QCoreApplication app(argc, argv);
	BenchParse();
	BenchStop();
	return 0;
}
