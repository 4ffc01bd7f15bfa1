<#
.SYNOPSIS
Checks the signature of an XML document signed by QuillforgePennaLiteAX.

.DESCRIPTION
Reads the document (white space kept, no document type declaration allowed,
nothing fetched), takes its last Signature element and checks it with .NET's
System.Security.Cryptography.Xml.SignedXml against the certificate in the
signature's X509Data. The signature must be enveloped and cover the whole
document: one Reference with URI="" and the enveloped-signature transform.

Prints whether the signature holds, and the signing certificate's subject,
issuer and SHA-1 thumbprint. It holds when the document is unchanged since it
was signed with that certificate's key; whether you trust the certificate is
for you to judge from what is printed.

Exit status: 0 the signature holds, 1 it does not, 2 the file cannot be checked.

.EXAMPLE
powershell -NoProfile -ExecutionPolicy Bypass -File verify.ps1 invoice.signed.xml
#>
param([Parameter(Mandatory = $true)][string]$Path)

$ErrorActionPreference = 'Stop'
Add-Type -AssemblyName System.Security

$dsig = 'http://www.w3.org/2000/09/xmldsig#'
try {
    $settings = New-Object System.Xml.XmlReaderSettings
    $settings.DtdProcessing = [System.Xml.DtdProcessing]::Prohibit
    $settings.XmlResolver = $null
    $document = New-Object System.Xml.XmlDocument
    $document.PreserveWhitespace = $true
    $document.XmlResolver = $null
    $reader = [System.Xml.XmlReader]::Create((Resolve-Path -LiteralPath $Path).ProviderPath, $settings)
    try { $document.Load($reader) } finally { $reader.Close() }

    $signatures = $document.GetElementsByTagName('Signature', $dsig)
    if ($signatures.Count -eq 0) { throw 'the document has no Signature element' }
    $signed = New-Object System.Security.Cryptography.Xml.SignedXml -ArgumentList $document
    $signed.LoadXml([System.Xml.XmlElement]$signatures[$signatures.Count - 1])

    $certificate = $null
    foreach ($clause in $signed.KeyInfo) {
        if ($clause -is [System.Security.Cryptography.Xml.KeyInfoX509Data] -and $clause.Certificates.Count -gt 0) {
            $certificate = New-Object System.Security.Cryptography.X509Certificates.X509Certificate2 -ArgumentList $clause.Certificates[0]
            break
        }
    }
    if ($null -eq $certificate) { throw 'the signature carries no certificate in X509Data' }
} catch {
    Write-Output "cannot check ${Path}: $($_.Exception.Message)"
    exit 2
}

# A signature over a part of the document, or one that is not enveloped,
# would leave the rest of the document unprotected.
$references = $signed.SignedInfo.References
$enveloped = $references.Count -eq 1 -and $references[0].Uri -eq '' -and
    @($references[0].TransformChain | Where-Object { $_ -is [System.Security.Cryptography.Xml.XmlDsigEnvelopedSignatureTransform] }).Count -eq 1
$holds = $enveloped -and $signed.CheckSignature($certificate, $true)

Write-Output "signer:     $($certificate.Subject)"
Write-Output "issuer:     $($certificate.Issuer)"
Write-Output "thumbprint: $($certificate.Thumbprint)"
if ($holds) {
    Write-Output "the signature holds: ${Path} is unchanged since it was signed"
    exit 0
}
if (-not $enveloped) {
    Write-Output "the signature does not hold: it does not cover the whole document"
} else {
    Write-Output "the signature does not hold: ${Path} was changed after signing, or not signed with this certificate"
}
exit 1
