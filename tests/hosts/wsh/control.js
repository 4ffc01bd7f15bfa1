// The control scripted from Windows Script Host's JScript, as a page's script
// drives it. Prints one line per call ("<call> => <type> <value>") and writes
// the texts the control hands out to the output folder, named
// <certificate>.<case>.<text>.xml, for xmlsec1.
//   cscript //nologo control.js <output folder> <RSA 2048 thumbprint> <RSA 1024 thumbprint>
var args = WScript.Arguments;
var folder = args(0), rsa2048 = args(1), rsa1024 = args(2);
var fso = new ActiveXObject("Scripting.FileSystemObject");
var order = '<order id="17"><item>pen</item><item>ink</item></order>';

function show(call, value) {
    WScript.Echo(call + " => " + typeof value + " " + value);
}

function showThrown(call, action) {
    try {
        show(call, action());
    } catch (e) {
        WScript.Echo(call + " => throws 0x" + (e.number >>> 0).toString(16));
    }
}

function write(name, text) {
    var stream = fso.CreateTextFile(fso.BuildPath(folder, name), true, false);
    stream.Write(text);
    stream.Close();
    WScript.Echo("wrote " + name);
}

function writeResults(control, stem) {
    write(stem + ".signed.xml", control.SignedXml);
    write(stem + ".signature.xml", control.Signature);
    write(stem + ".without-keyinfo.xml", control.SignatureWithoutKeyInfo);
}

function spaced(thumbprint) {
    return thumbprint.replace(/(..)(?!$)/g, "$1 ");
}

var control = new ActiveXObject("Quillforge.PennaLiteCtrl.1");
show("IsCertificateSelected", control.IsCertificateSelected);
show('SelectCertificateByThumbprint("")', control.SelectCertificateByThumbprint(""));
show("Sign(order) before selection", control.Sign(order));
show('Test("Hello from JScript")', control.Test("Hello from JScript"));
show('Test("")', control.Test(""));
// JScript hands null over as VT_NULL, which does not convert to a string.
showThrown("Test(null)", function () { return control.Test(null); });
showThrown("SelectCertificateByThumbprint(null)", function () { return control.SelectCertificateByThumbprint(null); });
showThrown("Sign(null)", function () { return control.Sign(null); });
show("IsCertificateSelected", control.IsCertificateSelected);

show("SelectCertificateByThumbprint(RSA 2048)", control.SelectCertificateByThumbprint(rsa2048));
show("IsCertificateSelected", control.IsCertificateSelected);
show('Sign("")', control.Sign(""));
show("Sign(unclosed element)", control.Sign("<order><item>pen</order>"));
show("Sign(order)", control.Sign(order));
writeResults(control, "rsa2048.order");

var signedXml = control.SignedXml, signature = control.Signature, withoutKeyInfo = control.SignatureWithoutKeyInfo;
control.SignedXml = "abc";
control.Signature = "abc";
control.SignatureWithoutKeyInfo = "abc";
control.IsCertificateSelected = false;
show("SignedXml unchanged by a write", control.SignedXml == signedXml);
show("Signature unchanged by a write", control.Signature == signature);
show("SignatureWithoutKeyInfo unchanged by a write", control.SignatureWithoutKeyInfo == withoutKeyInfo);
show("IsCertificateSelected", control.IsCertificateSelected);

show("SelectCertificateByThumbprint(RSA 1024 in lower case)", control.SelectCertificateByThumbprint(rsa1024.toLowerCase()));
show("Sign(order)", control.Sign(order));
writeResults(control, "rsa1024.lower-case");
show("SelectCertificateByThumbprint(RSA 2048 with spaces)", control.SelectCertificateByThumbprint(spaced(rsa2048)));
show("Sign(order)", control.Sign(order));
writeResults(control, "rsa2048.spaced");

// Unattended: no box; the failure's text in LastError, empty after a success.
control.ShowErrors = false;
show("ShowErrors", control.ShowErrors);
show("Sign(unclosed element) without boxes", control.Sign("<order><item>pen</order>"));
show("LastError", control.LastError);
control.SignatureMethod = "rsa-sha256";
show("SignatureMethod", control.SignatureMethod);
show("Sign(order)", control.Sign(order));
show("LastError", control.LastError);
writeResults(control, "rsa2048.sha256");
control.SignatureMethod = "sha256";
show("LastError after an unknown method", control.LastError);
show("SignatureMethod", control.SignatureMethod);
show('SelectCertificateByThumbprint("00")', control.SelectCertificateByThumbprint("00"));
show("LastError", control.LastError);
