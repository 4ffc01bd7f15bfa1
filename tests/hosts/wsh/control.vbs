' The control scripted from Windows Script Host's VBScript, created by ProgID
' and by class identity. Prints one line per call ("<call> => <type> <value>")
' and writes the texts the control hands out to the output folder, named
' <certificate>.<case>.<text>.xml, for xmlsec1.
'   cscript //nologo control.vbs <output folder> <RSA 2048 thumbprint> <RSA 1024 thumbprint>
Option Explicit
Dim folder, rsa2048, rsa1024, fso, order, control, byClass, result
folder = WScript.Arguments(0)
rsa2048 = WScript.Arguments(1)
rsa1024 = WScript.Arguments(2)
Set fso = CreateObject("Scripting.FileSystemObject")
order = "<order id=""17""><item>pen</item><item>ink</item></order>"

Sub Show(callText, value)
    WScript.Echo callText & " => " & TypeName(value) & " " & value
End Sub

' For a call made under On Error Resume Next.
Sub ShowOutcome(callText, value)
    If Err.Number <> 0 Then
        WScript.Echo callText & " => error " & Err.Number
        Err.Clear
    Else
        Show callText, value
    End If
End Sub

Sub WriteText(name, text)
    Dim stream
    Set stream = fso.CreateTextFile(fso.BuildPath(folder, name), True, False)
    stream.Write text
    stream.Close
    WScript.Echo "wrote " & name
End Sub

Sub WriteResults(target, stem)
    WriteText stem & ".signed.xml", target.SignedXml
    WriteText stem & ".signature.xml", target.Signature
    WriteText stem & ".without-keyinfo.xml", target.SignatureWithoutKeyInfo
End Sub

Set control = CreateObject("Quillforge.PennaLiteCtrl.1")
Show "IsCertificateSelected", control.IsCertificateSelected
Show "SelectCertificateByThumbprint("""")", control.SelectCertificateByThumbprint("")
Show "SelectCertificateByThumbprint(vbNullString)", control.SelectCertificateByThumbprint(vbNullString)
Show "SelectCertificateByThumbprint(Empty)", control.SelectCertificateByThumbprint(Empty)
Show "Sign(order) before selection", control.Sign(order)
Show "Test(""Hello from VBScript"")", control.Test("Hello from VBScript")
Show "Test(vbNullString)", control.Test(vbNullString)
Show "Test(Empty)", control.Test(Empty)
' Null does not convert to a string: a type mismatch (error 13).
On Error Resume Next
result = Empty
result = control.Test(Null)
ShowOutcome "Test(Null)", result
result = Empty
result = control.Sign(Null)
ShowOutcome "Sign(Null)", result
On Error GoTo 0

Show "SelectCertificateByThumbprint(RSA 1024)", control.SelectCertificateByThumbprint(rsa1024)
Show "IsCertificateSelected", control.IsCertificateSelected
Show "Sign("""")", control.Sign("")
Show "Sign(vbNullString)", control.Sign(vbNullString)
Show "Sign(unclosed element)", control.Sign("<order><item>pen</order>")
Show "Sign(order)", control.Sign(order)
WriteResults control, "rsa1024.order"
result = control.SignedXml
control.SignedXml = "abc"
control.IsCertificateSelected = False
Show "SignedXml unchanged by a write", control.SignedXml = result
Show "IsCertificateSelected", control.IsCertificateSelected

Set byClass = GetObject("new:{03B2AFF0-FFD7-411A-854D-1182C70AE728}")
Show "IsCertificateSelected of the control made by class identity", byClass.IsCertificateSelected
Show "SelectCertificateByThumbprint(RSA 2048 in lower case)", byClass.SelectCertificateByThumbprint(LCase(rsa2048))
Show "Sign(order)", byClass.Sign(order)
WriteResults byClass, "rsa2048.by-class-identity"
Show "IsCertificateSelected of the first control", control.IsCertificateSelected

' Unattended: no box; the failure's text in LastError, empty after a success.
byClass.ShowErrors = False
Show "ShowErrors", byClass.ShowErrors
Show "Sign(unclosed element) without boxes", byClass.Sign("<order><item>pen</order>")
Show "LastError", byClass.LastError
byClass.SignatureMethod = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512"
Show "SignatureMethod", byClass.SignatureMethod
Show "Sign(order)", byClass.Sign(order)
Show "LastError", byClass.LastError
WriteResults byClass, "rsa2048.sha512"
Show "ShowErrors of the first control", control.ShowErrors
