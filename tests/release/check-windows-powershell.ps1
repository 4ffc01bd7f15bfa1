<#
Fails when a script uses what Windows PowerShell 5.1 lacks: PowerShell 7's
operators (?:, ??, ??=, ?. and ?[], && and ||), its cmdlets and parameters
(-AsHashtable, ForEach-Object -Parallel, Join-String, ...), or members that
only .NET Core has. PowerShell 7 parses these, so running a script here
cannot show that 5.1 would refuse it.
  pwsh -File check-windows-powershell.ps1 <script>...
Prints each finding as <file>:<line>: <what>; exit status 1 when any.
#>
param([Parameter(Mandatory = $true, ValueFromRemainingArguments = $true)][string[]]$Paths)

$commandsOf7 = @('Join-String', 'Get-Error', 'Test-Json', 'ConvertFrom-Markdown', 'Show-Markdown', 'Remove-Alias',
    'Get-Uptime', 'Remove-Service', 'Clear-RecycleBin')
$parametersOf7 = @('AsHashtable', 'Parallel', 'AsByteStream', 'SkipHttpErrorCheck')
$membersOfCore = @('HashData', 'ToHexString', 'FromHexString', 'CreateFromPem', 'CreateFromPemFile',
    'ImportFromPem', 'GetRSAPublicKey', 'GetECDsaPublicKey', 'ExportCertificatePem', 'Fill')

$findings = 0
foreach ($path in $Paths) {
    $tokens = $null
    $errors = $null
    $ast = [System.Management.Automation.Language.Parser]::ParseFile($path, [ref]$tokens, [ref]$errors)
    foreach ($parseError in $errors) {
        Write-Output "${path}:$($parseError.Extent.StartLineNumber): $($parseError.Message)"
        $findings++
    }
    $nodes = $ast.FindAll({ $true }, $true)
    foreach ($node in $nodes) {
        $what = $null
        if ($node -is [System.Management.Automation.Language.TernaryExpressionAst]) {
            $what = 'the ternary operator'
        } elseif ($node -is [System.Management.Automation.Language.PipelineChainAst]) {
            $what = "the pipeline chain operator $($node.Operator)"
        } elseif ($node -is [System.Management.Automation.Language.BinaryExpressionAst] -and
            $node.Operator -eq [System.Management.Automation.Language.TokenKind]::QuestionQuestion) {
            $what = 'the null-coalescing operator ??'
        } elseif ($node -is [System.Management.Automation.Language.AssignmentStatementAst] -and
            $node.Operator -eq [System.Management.Automation.Language.TokenKind]::QuestionQuestionEquals) {
            $what = 'the null-coalescing assignment ??='
        } elseif (($node -is [System.Management.Automation.Language.MemberExpressionAst] -or
                $node -is [System.Management.Automation.Language.IndexExpressionAst]) -and $node.NullConditional) {
            $what = 'a null-conditional access'
        } elseif ($node -is [System.Management.Automation.Language.CommandAst] -and
            $commandsOf7 -contains $node.GetCommandName()) {
            $what = "the cmdlet $($node.GetCommandName())"
        } elseif ($node -is [System.Management.Automation.Language.CommandParameterAst] -and
            $parametersOf7 -contains $node.ParameterName) {
            $what = "the parameter -$($node.ParameterName)"
        } elseif ($node -is [System.Management.Automation.Language.MemberExpressionAst] -and
            $node.Member -is [System.Management.Automation.Language.StringConstantExpressionAst] -and
            $membersOfCore -contains $node.Member.Value) {
            $what = "the member $($node.Member.Value), which .NET Framework 4.x lacks"
        }
        if ($null -ne $what) {
            Write-Output "${path}:$($node.Extent.StartLineNumber): $what"
            $findings++
        }
    }
}
if ($findings -gt 0) { exit 1 }
exit 0
