#include "cli/CCheckReport.h"

#include <algorithm>
#include <cstring>

#include "cli/CJson.h"
#include "common/Constants.h"
#include "scan/CFinding.h"
#include "scan/CScan.h"

namespace {

const char* KindName(const CFinding& finding)
{
	switch (finding.kind) {
		case CFinding::eFile:
			return std::strcmp(finding.type, CFinding::MISSING_TYPE) == 0 ? "missing" : "type";
		case CFinding::eApplSignature:
			return "signature";
		case CFinding::eApplSupportedType:
			return "supported";
	}
	return "type";
}

}

CCheckReport::CCheckReport(FILE* out, TFormat format)
	: mOut(out), mFormat(format)
{
}

bool CCheckReport::Found(const CFinding& finding)
{
	std::lock_guard<std::mutex> guard(mLock);
	if (mFormat == FORMAT_JSON) {
		mTypes.insert(finding.type);
		PrintJson(finding);
	} else
		mGroups[finding.type].push_back(finding.path);
	return true;
}

void CCheckReport::PrintJson(const CFinding& finding)
{
	std::string line = "{\"kind\":\"";
	line += KindName(finding);
	line += "\",\"type\":" + CJson::Quote(finding.type) + ",\"path\":" + CJson::Quote(finding.path);
	if (finding.convertedFrom != nullptr)
		line += ",\"converted_from\":" + CJson::Quote(finding.convertedFrom);
	line += "}\n";
	std::fwrite(line.data(), 1, line.size(), mOut);
}

int32 CCheckReport::TypeCount() const
{
	std::lock_guard<std::mutex> guard(mLock);
	return int32(mFormat == FORMAT_JSON ? mTypes.size() : mGroups.size());
}

void CCheckReport::Finish(const CScan& scan, bool stopped, FILE* status)
{
	int32 types = TypeCount();
	if (mFormat == FORMAT_TEXT) {
		// The page's copy: groups in byte order, a line of dashes between
		// them, each group's paths in byte order.
		bool first = true;
		for (auto& group : mGroups) {
			if (!first)
				std::fputs(LINE, mOut);
			first = false;
			std::fputs(group.first.c_str(), mOut);
			std::fputc('\n', mOut);
			std::sort(group.second.begin(), group.second.end());
			for (const std::string& path : group.second) {
				std::fwrite(path.data(), 1, path.size(), mOut);
				std::fputc('\n', mOut);
			}
		}
	} else {
		std::fprintf(mOut, "{\"summary\":\"%s\",\"types\":%ld,\"findings\":%ld,\"converted\":%ld,"
			"\"identified\":%ld,\"files\":%ld,\"folders\":%ld}\n", stopped ? "stopped" : "done",
			long(types), long(scan.Findings()), long(scan.Converted()), long(scan.Identified()),
			long(scan.Files()), long(scan.Folders()));
	}
	std::fflush(mOut);
	if (status == nullptr)
		return;
	char text[400];
	CScan::StatusText(text, sizeof(text), types, scan.Findings(), scan.Converted(),
		scan.Identified(), scan.Files(), scan.Folders());
	std::fprintf(status, "%s%s%s", text, text[0] != '\0' ? "\n" : "",
		stopped ? " Stopped\n" : "");
}
