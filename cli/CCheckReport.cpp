#include "cli/CCheckReport.h"

#include <cstring>

#include "cli/CJson.h"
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
	File(finding);
	return true;
}

int32 CCheckReport::FoundBatch(const CFinding* findings, int32 count)
{
	std::lock_guard<std::mutex> guard(mLock);
	for (int32 i = 0; i < count; i++)
		File(findings[i]);
	return count;
}

void CCheckReport::File(const CFinding& finding)
{
	if (mFormat == FORMAT_JSON) {
		mTypes.insert(finding.type);
		PrintJson(finding);
	} else
		mText.Add(finding.type, finding.path);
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
	return int32(mFormat == FORMAT_JSON ? mTypes.size() : mText.TypeCount());
}

void CCheckReport::Finish(const CScan& scan, bool stopped, FILE* status)
{
	int32 types = TypeCount();
	if (mFormat == FORMAT_TEXT)
		mText.Write(mOut);
	else {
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
