// Signs the release test's documents in the shapes that receivers ask for,
// through the registered control, each to <output dir>\<shape>.signed.xml.
//   cscript //nologo sign-shapes.js <documents dir> <output dir> <thumbprint>
// The documents are ASCII, read and written in the ANSI mode of
// Scripting.FileSystemObject. Exit status 1 when a shape could not be signed.

var shapes = [
    {name: "nfe", document: "nfe.xml", settings: {
        ReferenceUri: "#NFe35260112345678000190550010000000071000000070",
        SignatureLocation: "/nfeProc/NFe", KeyInfoContent: "X509Certificate"}},
    {name: "sri", document: "sri.xml", settings: {
        SignatureFormat: "XAdES-BES", ReferenceUri: "#comprobante", SigningCertificateVersion: 1,
        SignKeyInfo: true}},
    {name: "xades", document: "invoice.xml", settings: {
        SignatureMethod: "rsa-sha256", SignatureFormat: "XAdES-BES"}},
    {name: "order-item", document: "order.xml", settings: {
        ReferenceUri: "#item-1", Canonicalization: "exc-c14n", SignatureMethod: "rsa-sha512"}},
    {name: "c14n11", document: "invoice.xml", settings: {Canonicalization: "c14n11"}}];

var ForReading = 1;
var AnsiFormat = 0;
var files = new ActiveXObject("Scripting.FileSystemObject");
var documents = WScript.Arguments(0);
var output = WScript.Arguments(1);
var thumbprint = WScript.Arguments(2);

function read(path) {
    var stream = files.OpenTextFile(path, ForReading, false, AnsiFormat);
    var text = stream.ReadAll();
    stream.Close();
    return text;
}

function write(path, text) {
    var stream = files.CreateTextFile(path, true, false);
    stream.Write(text);
    stream.Close();
}

var failed = false;
for (var i = 0; i < shapes.length; i++) {
    var shape = shapes[i];
    var signer = new ActiveXObject("Quillforge.PennaLiteCtrl.1");
    signer.ShowErrors = false;
    var refused = "";
    for (var setting in shape.settings) {
        signer[setting] = shape.settings[setting];
        if (signer.LastError != "")
            refused += " " + setting + ": " + signer.LastError;
    }
    if (refused != "") {
        WScript.Echo(shape.name + ": settings refused:" + refused);
        failed = true;
    } else if (signer.SelectCertificateByThumbprint(thumbprint) &&
        signer.Sign(read(files.BuildPath(documents, shape.document)))) {
        write(files.BuildPath(output, shape.name + ".signed.xml"), signer.SignedXml);
    } else {
        WScript.Echo(shape.name + ": not signed: " + signer.LastError);
        failed = true;
    }
}
WScript.Quit(failed ? 1 : 0);
