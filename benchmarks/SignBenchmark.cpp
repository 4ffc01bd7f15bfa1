// Times the control's Sign in process, as a page or script host calls it:
// through IDispatch on a control made by the module's class factory.
//   sign_benchmark.exe <thumbprint> <runs> <document.xml> [--output signed.xml] [--profile samples.txt]
//                      [--set Property=value]... [--verify runs]
// Prints one line of figures; writes the last SignedXml as UTF-8 when asked,
// and the samples of a flat profile of the Sign calls. --set writes a
// property by name through IDispatch before the calls, as a script does
// (ShowErrors is made FALSE first, so that a refused value fails the run
// instead of waiting on a box). --verify then times that many Verify calls
// on the last SignedXml (which must verify, trust included); the profile is
// then of the Verify calls.
#include "ComOwners.h"
#include "Identities.h"
#include "KernelHandle.h"
#include "SamplingProfiler.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

struct Options {
    const wchar_t* thumbprint = nullptr;
    int runs = 1;
    const wchar_t* document = nullptr;
    const wchar_t* output = nullptr;
    const wchar_t* profile = nullptr;
    int verifyRuns = 0;
    // Name and value pairs in command-line order. A name given twice is written twice, so the
    // later value stands.
    std::vector<std::pair<std::wstring, std::wstring>> settings;
};

// Thrown by Check and caught in wmain. It keeps only the pointer, so the text must outlive the
// unwinding; the callers pass string literals.
struct Failure {
    const char* what;
};

// Throws, so whatever has no owning object, such as a raw file handle, must be released before the
// call.
void Check(bool ok, const char* what)
{
    if (!ok)
        throw Failure{what};
}

std::string ReadFileBytes(const wchar_t* path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    Check(file != INVALID_HANDLE_VALUE, "cannot open the document");
    // The high half of the size is not asked for, so the document has to be smaller than 4 GB.
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    // Closed before the check, because a throw would skip it.
    CloseHandle(file);
    Check(ok && read == bytes.size(), "cannot read the document");
    return bytes;
}

// Converts in two passes: the first counts the UTF-16 units, the second fills a BSTR of that
// length. The bytes C3 A9, for instance, become the one unit 00E9. The byte count is passed
// explicitly, so the length includes no terminator; SysAllocStringLen adds its own.
UniqueBstr Utf8ToBstr(const std::string& bytes)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    UniqueBstr text(SysAllocStringLen(nullptr, static_cast<UINT>(length)));
    Check(text.get() != nullptr, "out of memory");
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.get(), length);
    return text;
}

// Takes the length from the BSTR itself, so embedded NULs are written too and a null BSTR counts
// as empty. An existing file at the path is replaced, and no byte order mark is added.
void WriteUtf8(const wchar_t* path, BSTR text)
{
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(SysStringLen(text)), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(SysStringLen(text)), bytes.data(), length, nullptr,
                        nullptr);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    Check(file != INVALID_HANDLE_VALUE, "cannot create the output");
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    Check(ok && written == bytes.size(), "cannot write the output");
}

// Holds the counter's frequency, which is fixed while the system runs and so is read once.
class Stopwatch {
public:
    Stopwatch() { QueryPerformanceFrequency(&m_frequency); }
    double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) const
    {
        // At 10,000,000 ticks a second, a difference of 25,000 ticks gives 2.5 ms.
        return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(m_frequency.QuadPart);
    }
    static LARGE_INTEGER Now()
    {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return now;
    }

private:
    LARGE_INTEGER m_frequency;
};

// The times of one kind of call, one value for each run.
struct Figures {
    std::vector<double> values;
    // Sorts the values in place, so the order of the runs is lost. An even count gives the upper
    // of the two middle values: 1, 2, 3, 4 gives 3. There must be at least one value, which Parse
    // ensures by allowing no fewer than one run.
    double Median()
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
};

// One call through IDispatch; the result stays in result.
HRESULT Call(IDispatch* control, DISPID dispid, WORD flags, BSTR argument, UniqueVariant& result)
{
    // Borrows the caller's BSTR and is never cleared, so the caller still owns the text
    // afterwards.
    VARIANT arg;
    VariantInit(&arg);
    V_VT(&arg) = VT_BSTR;
    V_BSTR(&arg) = argument;
    // A null argument means no arguments at all, as a property read needs, not an empty string.
    DISPPARAMS params{argument ? &arg : nullptr, nullptr, argument ? 1u : 0u, 0};
    // Frees the value of the previous call, since callers pass the same variant again and again.
    result.reset();
    return control->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result.put(), nullptr, nullptr);
}

DISPID DispidOf(IDispatch* control, const std::wstring& name)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
    DISPID dispid = DISPID_UNKNOWN;
    Check(SUCCEEDED(control->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid)),
          "the control has no property of that name");
    return dispid;
}

// A property written by name, as a script writes it, and read back.
void Put(IDispatch* control, const std::wstring& name, VARIANT value)
{
    const DISPID dispid = DispidOf(control, name);
    // Automation requires the new value of a property put to be a named argument with this DISPID.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    Check(SUCCEEDED(control->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr,
                                    nullptr, nullptr)),
          "a property write failed");
}

// Writes a text property and compares what the control then returns. The read is needed because
// the control's setters return nothing: a refused value shows in LastError, not in the result of
// Invoke. Only a VT_BSTR property whose text comes back exactly as given passes, so a boolean or
// numeric property cannot be set this way.
void PutText(IDispatch* control, const std::wstring& name, const std::wstring& text)
{
    UniqueBstr value(SysAllocString(text.c_str()));
    VARIANT argument;
    VariantInit(&argument);
    V_VT(&argument) = VT_BSTR;
    V_BSTR(&argument) = value.get();
    Put(control, name, argument);
    UniqueVariant result;
    // The type is tested before V_BSTR is read, as the variant's union is only meaningful for its
    // own type.
    Check(SUCCEEDED(Call(control, DispidOf(control, name), DISPATCH_PROPERTYGET, nullptr, result)) &&
              V_VT(result.get()) == VT_BSTR && text == V_BSTR(result.get()),
          "the control refused a property's value");
}

// Without settings nothing is written, and ShowErrors keeps the control's own default.
void Apply(IDispatch* control, const Options& options)
{
    if (options.settings.empty())
        return;
    VARIANT off;
    VariantInit(&off);
    V_VT(&off) = VT_BOOL;
    V_BOOL(&off) = VARIANT_FALSE;
    Put(control, L"ShowErrors", off);
    for (const auto& [name, value] : options.settings)
        PutText(control, name, value);
}

Options Parse(int argc, wchar_t** argv)
{
    constexpr const char* usage =
        "usage: sign_benchmark.exe <thumbprint> <runs> <document.xml> [--output signed.xml] [--profile samples.txt] "
        "[--set Property=value]... [--verify runs]";
    Check(argc >= 4 && argc % 2 == 0, usage);
    Options options;
    options.thumbprint = argv[1];
    options.runs = std::max(1, _wtoi(argv[2]));
    options.document = argv[3];
    for (int i = 4; i < argc; i += 2) {
        if (wcscmp(argv[i], L"--output") == 0)
            options.output = argv[i + 1];
        else if (wcscmp(argv[i], L"--profile") == 0)
            options.profile = argv[i + 1];
        else if (wcscmp(argv[i], L"--verify") == 0)
            options.verifyRuns = std::max(1, _wtoi(argv[i + 1]));
        else if (wcscmp(argv[i], L"--set") == 0 && wcschr(argv[i + 1], L'=') != nullptr) {
            const std::wstring setting = argv[i + 1];
            const size_t equals = setting.find(L'=');
            options.settings.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
        } else
            Check(false, usage);
    }
    return options;
}

// Verify called on the last SignedXml as a receiver's script calls it; empty figures without --verify.
Figures TimeVerify(IDispatch* control, const Options& options, SamplingProfiler& profiler, const Stopwatch& stopwatch)
{
    Figures verify;
    if (options.verifyRuns == 0)
        return verify;
    UniqueVariant result;
    Check(SUCCEEDED(Call(control, 5, DISPATCH_PROPERTYGET, nullptr, result)) && V_VT(result.get()) == VT_BSTR,
          "read failed");
    const UniqueBstr signedXml(SysAllocStringLen(V_BSTR(result.get()), SysStringLen(V_BSTR(result.get()))));
    Check(signedXml.get() != nullptr, "out of memory");
    const DISPID verifyDispid = DispidOf(control, L"Verify");
    for (int run = 0; run < options.verifyRuns; ++run) {
        if (options.profile)
            profiler.Start();
        const LARGE_INTEGER start = Stopwatch::Now();
        const HRESULT hr = Call(control, verifyDispid, DISPATCH_METHOD, signedXml.get(), result);
        const LARGE_INTEGER end = Stopwatch::Now();
        profiler.Stop();
        if (FAILED(hr) || V_VT(result.get()) != VT_BOOL || V_BOOL(result.get()) != VARIANT_TRUE) {
            UniqueVariant lastError;
            if (SUCCEEDED(Call(control, DispidOf(control, L"LastError"), DISPATCH_PROPERTYGET, nullptr, lastError)) &&
                V_VT(lastError.get()) == VT_BSTR)
                std::fprintf(stderr, "sign_benchmark: %ls\n", V_BSTR(lastError.get()));
            Check(false, "Verify failed");
        }
        verify.values.push_back(stopwatch.Milliseconds(start, end));
    }
    return verify;
}

int Run(const Options& options)
{
    const int runs = options.runs;
    Check(SUCCEEDED(CoInitialize(nullptr)), "CoInitialize failed");
    HMODULE module = LoadLibraryW(L"QuillforgePennaLiteAX.dll");
    Check(module != nullptr, "cannot load the module");
    auto getClassObject =
        reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DllGetClassObject")));
    ComPtr<IClassFactory> factory;
    Check(getClassObject && SUCCEEDED(getClassObject(CLSID_QuillforgePennaAX, IID_IClassFactory, factory.put_void())),
          "no class object");
    ComPtr<IDispatch> control;
    Check(SUCCEEDED(factory->CreateInstance(nullptr, IID_IDispatch, control.put_void())), "cannot create the control");

    UniqueVariant result;
    UniqueBstr thumbprint(SysAllocString(options.thumbprint));
    Check(SUCCEEDED(Call(control.get(), 3, DISPATCH_METHOD, thumbprint.get(), result)) &&
              V_BOOL(result.get()) == VARIANT_TRUE,
          "no certificate with that thumbprint");
    Apply(control.get(), options);

    const std::string bytes = ReadFileBytes(options.document);
    const UniqueBstr document = Utf8ToBstr(bytes);
    PROCESS_MEMORY_COUNTERS before{};
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before));

    HANDLE self = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    const UniqueKernelHandle thisThread(self);
    SamplingProfiler profiler(thisThread.get());

    const Stopwatch stopwatch;
    const bool profileSign = options.profile != nullptr && options.verifyRuns == 0;
    Figures sign, reads[3];
    for (int run = 0; run < runs; ++run) {
        if (profileSign)
            profiler.Start();
        const LARGE_INTEGER start = Stopwatch::Now();
        const HRESULT hr = Call(control.get(), 4, DISPATCH_METHOD, document.get(), result);
        const LARGE_INTEGER end = Stopwatch::Now();
        profiler.Stop();
        Check(SUCCEEDED(hr) && V_BOOL(result.get()) == VARIANT_TRUE, "Sign failed");
        sign.values.push_back(stopwatch.Milliseconds(start, end));
        for (DISPID property = 5; property <= 7; ++property) {
            const LARGE_INTEGER readStart = Stopwatch::Now();
            Check(SUCCEEDED(Call(control.get(), property, DISPATCH_PROPERTYGET, nullptr, result)), "read failed");
            reads[property - 5].values.push_back(stopwatch.Milliseconds(readStart, Stopwatch::Now()));
        }
    }
    PROCESS_MEMORY_COUNTERS after{};
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof(after));
    Figures verify = TimeVerify(control.get(), options, profiler, stopwatch);

    if (options.output) {
        Check(SUCCEEDED(Call(control.get(), 5, DISPATCH_PROPERTYGET, nullptr, result)), "read failed");
        WriteUtf8(options.output, V_BSTR(result.get()));
    }
    if (options.profile)
        Check(profiler.Write(options.profile), "cannot write the profile");
    // The fastest run beside the median: on a loaded machine it is the figure that others' work disturbs least.
    const double median = sign.Median();
    std::printf("bytes=%u runs=%d sign_ms=%.2f sign_min_ms=%.2f read_signedxml_ms=%.2f read_signature_ms=%.3f "
                "read_without_keyinfo_ms=%.3f peak_working_set_mb=%.1f working_set_before_mb=%.1f",
                static_cast<unsigned>(bytes.size()), runs, median, sign.values.front(), reads[0].Median(),
                reads[1].Median(), reads[2].Median(), static_cast<double>(after.PeakWorkingSetSize) / 1048576.0,
                static_cast<double>(before.WorkingSetSize) / 1048576.0);
    if (!verify.values.empty()) {
        const double verifyMedian = verify.Median();
        std::printf(" verify_runs=%d verify_ms=%.2f verify_min_ms=%.2f", options.verifyRuns, verifyMedian,
                    verify.values.front());
    }
    std::printf("\n");
    result.reset();
    control.reset();
    factory.reset();
    FreeLibrary(module);
    CoUninitialize();
    return 0;
}

}  // namespace

// Turns a failed check, from the arguments or from the run, into one line on stderr and exit code
// 1.
int wmain(int argc, wchar_t** argv)
{
    try {
        return Run(Parse(argc, argv));
    } catch (const Failure& failure) {
        std::fprintf(stderr, "sign_benchmark: %s\n", failure.what);
        return 1;
    }
}
